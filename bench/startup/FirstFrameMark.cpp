// Preloaded into a Qt program (LD_PRELOAD) to time its start-up from outside without a hook in
// the program: when the first top-level window has been exposed and painted, it writes the
// CLOCK_MONOTONIC time in nanoseconds to $KELBO_FIRST_FRAME_FILE and ends the process at once,
// so the peak memory the parent reads is that of start-up alone. The same library goes into
// the program and into its baseline, so both pay the same for being measured.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWindow>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Mark() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%lld\n", ns);
  const int fd = open(std::getenv("KELBO_FIRST_FRAME_FILE"), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) {
    if (write(fd, line, static_cast<size_t>(n)) != n) _exit(3);
    close(fd);
  }
  _exit(fd >= 0 ? 0 : 2);
}

class FirstFrame final : public QObject {
 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Expose) {
      auto* window = qobject_cast<QWindow*>(target);
      if (window && window->isTopLevel()) {
        seen_ = true;
        // Queued: the window paints and flushes while handling the expose; mark after that.
        QMetaObject::invokeMethod(this, &Mark, Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  bool seen_ = false;
};

void Install() {
  if (std::getenv("KELBO_FIRST_FRAME_FILE") != nullptr)
    QCoreApplication::instance()->installEventFilter(new FirstFrame);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
