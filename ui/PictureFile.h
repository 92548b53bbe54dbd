#pragma once

#include <cstdint>

namespace kelbo {

// The artwork is converted at build time from the PNGs in art/ into this form: a small header
// and the pixels exactly as the raster engine keeps them, stored in the resources without
// compression. Decoding the PNGs (and Qt's search for image plugins that comes with the first
// one) was a large part of the time to the first frame.
struct PictureHeader {
  char magic[4];
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t format;  // a QImage::Format; rows are width * 4 bytes, top row first
};

inline constexpr char kPictureMagic[4] = {'K', 'P', 'I', 'C'};

}  // namespace kelbo
