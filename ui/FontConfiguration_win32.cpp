#include "FontConfiguration.h"

namespace kelbo {

// Windows keeps its fonts in the system itself: there is no configuration to read ahead, so
// no thread is started and Wait has nothing to wait for.
FontConfigurationReader::FontConfigurationReader() = default;

FontConfigurationReader::~FontConfigurationReader() { Wait(); }

void FontConfigurationReader::Wait() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace kelbo
