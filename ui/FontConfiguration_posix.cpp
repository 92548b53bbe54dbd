#include "FontConfiguration.h"

#include <pthread.h>
#include <sched.h>

#include <fontconfig/fontconfig.h>

namespace kelbo {

namespace {

void SetPolicy(std::thread& thread, int policy) {
  const sched_param none{};
  // Only ever a matter of speed: a thread that has already ended is simply not found.
  (void)pthread_setschedparam(thread.native_handle(), policy, &none);
}

}  // namespace

// Whether it worked the toolkit finds out by its own call, as it would without this.
FontConfigurationReader::FontConfigurationReader() : reader_([] { FcInit(); }) {
  // At normal priority the reading took processor time from the main thread and from the
  // display server, and start-up came out slower; at idle priority it takes only time that
  // nobody else wants.
  SetPolicy(reader_, SCHED_IDLE);
}

FontConfigurationReader::~FontConfigurationReader() { Wait(); }

void FontConfigurationReader::Wait() {
  if (!reader_.joinable()) return;
  // From here the main thread waits for it: on a busy machine idle priority would starve it.
  SetPolicy(reader_, SCHED_OTHER);
  reader_.join();
}

}  // namespace kelbo
