#pragma once

#include <thread>

namespace kelbo {

// Reads fontconfig's configuration and font cache on a thread of its own from the moment it is
// made, at idle priority until Wait is called. That reading is about a third of the program's
// start-up and only the first face a window loads needs it, so the toolkit connects to the
// display meanwhile. Wait before the first face is loaded: the toolkit's own call would not
// wait for this one, it would read everything once more. Only fontconfig's systems need this
// (FontConfiguration_posix.cpp); on Windows it does nothing (FontConfiguration_win32.cpp).
class FontConfigurationReader final {
 public:
  FontConfigurationReader();
  ~FontConfigurationReader();
  FontConfigurationReader(const FontConfigurationReader&) = delete;
  FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

  void Wait();

 private:
  std::thread reader_;
};

}  // namespace kelbo
