// Build tool: converts one PNG of the artwork into the stored picture form.
//   kelbo_picture_pack input.png output.kpic

#include "PictureFile.h"

#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s input.png output.kpic\n", argv[0]);
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull()) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  // What the raster engine would turn the decoded PNG into when making a pixmap of it.
  const QImage::Format format =
      source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  const QImage image = source.convertToFormat(format);
  kelbo::PictureHeader header{};
  std::memcpy(header.magic, kelbo::kPictureMagic, sizeof header.magic);
  header.width = static_cast<std::uint32_t>(image.width());
  header.height = static_cast<std::uint32_t>(image.height());
  header.format = static_cast<std::uint32_t>(format);
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  bool written = out.write(reinterpret_cast<const char*>(&header), sizeof header) == sizeof header;
  const qsizetype row = static_cast<qsizetype>(image.width()) * 4;
  for (int y = 0; written && y < image.height(); ++y)
    written = out.write(reinterpret_cast<const char*>(image.constScanLine(y)), row) == row;
  if (!written || !out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
