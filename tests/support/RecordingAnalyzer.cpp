// A stand-in for the analyzer that records what it was started with. Tests steer it through
// its environment, so its command line stays exactly what the front end composed:
//
//   KELBO_RECORD_FILE           where to write the recording (nothing is written without it);
//                               written whole under a temporary name, then renamed
//   KELBO_RECORD_EXIT           exit status, 0 when unset
//   KELBO_RECORD_SLEEP_MS       sleep this long after recording, before ending
//   KELBO_RECORD_END_FILE       created empty as the very last thing before ending, so a test
//                               can tell the program had ended, not just started
//   KELBO_RECORD_SIGNAL         POSIX: end by raising this signal instead of exiting
//   KELBO_RECORD_GRANDCHILD_MS  leave a child behind that sleeps this long; its id is recorded
//   KELBO_RECORD_WRITE_FD       write "inherited\n" to this descriptor (a handle value on
//                               Windows) and record whether that worked
//   KELBO_RECORD_PROBE_FDS      POSIX: comma-separated descriptors; records which are open
//   KELBO_PROBE_*               every such variable is recorded with its value
//
// The recording (tests/support/Recording.h reads it) is one "key value" per line: argc, one
// "arg" per argument, cwd, on Windows the raw commandline, then env, fd, stdio, wrote and
// grandchild lines, and "end" last.

#include "tests/support/Recording.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

using kelbo::Text;
using kelbo::testing::EscapeValue;

constexpr const char* kSleeperVariable = "KELBO_RECORD_SLEEPER_MS";

long Number(const char* name, long otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtol(value, nullptr, 10) : otherwise;
}

void SleepMs(long ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Text CurrentDirectory() {
#ifdef _WIN32
  char buffer[MAX_PATH * 4];
  const DWORD n = GetCurrentDirectoryA(sizeof(buffer), buffer);
  return Text(buffer, n < sizeof(buffer) ? n : 0);
#else
  char buffer[4096];
  return getcwd(buffer, sizeof(buffer)) ? Text(buffer) : Text();
#endif
}

bool WriteToDescriptor(long fd) {
  static const char kText[] = "inherited\n";
#ifdef _WIN32
  DWORD written = 0;
  HANDLE h = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(fd));
  return WriteFile(h, kText, sizeof(kText) - 1, &written, nullptr) && written == sizeof(kText) - 1;
#else
  return write(static_cast<int>(fd), kText, sizeof(kText) - 1) ==
         static_cast<ssize_t>(sizeof(kText) - 1);
#endif
}

// Leaves a process running that outlives this one. Returns its id, or -1.
long StartGrandchild(long sleepMs) {
#ifdef _WIN32
  char self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, self, sizeof(self));
  if (n == 0 || n >= sizeof(self)) return -1;
  SetEnvironmentVariableA(kSleeperVariable, std::to_string(sleepMs).c_str());
  Text line(1, '"');
  line.append(self, n).push_back('"');
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return -1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(pi.dwProcessId);
#else
  const pid_t pid = fork();
  if (pid == 0) {
    // Nothing of the test's output may stay open in the leftover process.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    }
    SleepMs(sleepMs);
    _exit(0);
  }
  return pid > 0 ? static_cast<long>(pid) : -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (const long sleeper = Number(kSleeperVariable, -1); sleeper >= 0) {
    SleepMs(sleeper);
    return 0;
  }

  std::ostringstream out;
  // Probed first: anything this program opens could take a probed number.
  if (const char* fds = std::getenv("KELBO_RECORD_PROBE_FDS")) {
    std::istringstream list(fds);
    Text item;
    while (std::getline(list, item, ',')) {
      const int fd = std::atoi(item.c_str());
#ifdef _WIN32
      const bool open = false;
#else
      const bool open = fcntl(fd, F_GETFD) != -1;
#endif
      out << "fd " << fd << (open ? " open" : " closed") << '\n';
    }
  }
#ifndef _WIN32
  for (int fd = 0; fd < 3; ++fd) {
    out << "stdio " << fd << ' ' << kelbo::testing::DescribeDescriptor(fd) << '\n';
  }
#endif
  if (const long fd = Number("KELBO_RECORD_WRITE_FD", -1); fd >= 0) {
    out << "wrote " << (WriteToDescriptor(fd) ? "yes" : "no") << '\n';
  }

#ifdef _WIN32
  char** env = _environ;
#else
  char** env = environ;
#endif
  for (char** e = env; e && *e; ++e) {
    if (std::strncmp(*e, "KELBO_PROBE_", 12) == 0) out << "env " << EscapeValue(*e) << '\n';
  }

  if (const long ms = Number("KELBO_RECORD_GRANDCHILD_MS", -1); ms >= 0) {
    out << "grandchild " << StartGrandchild(ms) << '\n';
  }

  if (const char* file = std::getenv("KELBO_RECORD_FILE"); file && *file) {
    std::ostringstream head;
    head << "argc " << argc << '\n';
    for (int i = 0; i < argc; ++i) head << "arg " << EscapeValue(argv[i]) << '\n';
    head << "cwd " << EscapeValue(CurrentDirectory()) << '\n';
#ifdef _WIN32
    head << "commandline " << EscapeValue(GetCommandLineA()) << '\n';
#endif
    const Text part = Text(file) + ".part";
    {
      std::ofstream f(part, std::ios::binary | std::ios::trunc);
      f << head.str() << out.str() << "end\n";
      if (!f.flush()) return 70;
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) return 71;
  }

  SleepMs(Number("KELBO_RECORD_SLEEP_MS", 0));
  if (const char* end = std::getenv("KELBO_RECORD_END_FILE"); end && *end) {
    std::ofstream(end, std::ios::binary | std::ios::trunc);
  }

#ifndef _WIN32
  if (const long sig = Number("KELBO_RECORD_SIGNAL", 0); sig > 0) {
    signal(static_cast<int>(sig), SIG_DFL);
    raise(static_cast<int>(sig));
  }
#endif
  return static_cast<int>(Number("KELBO_RECORD_EXIT", 0));
}
