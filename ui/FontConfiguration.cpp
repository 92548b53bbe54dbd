#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace kelbo {

// Whether it worked the toolkit finds out by its own call, as it would without this.
FontConfigurationReader::FontConfigurationReader() : reader_([] { FcInit(); }) {}

FontConfigurationReader::~FontConfigurationReader() { Wait(); }

void FontConfigurationReader::Wait() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace kelbo
