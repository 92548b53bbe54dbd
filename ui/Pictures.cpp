/*
 * Loads artwork from the program's resources and puts it on labels, buttons and the program icon.
 * Picture chooses between the double-size and the plain drawing, and Load tries the stored pixels
 * before the PNG. A null pixmap means "not found" at each step and moves the search on to the next
 * candidate.
 */
#include "Pictures.h"

#include "PictureFile.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QResource>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstring>

namespace kelbo {
namespace {

QPixmap Stored(const QString& path, qreal ratio) {
  const QResource resource(path);
  if (!resource.isValid()) return {};
  const QByteArray bytes = resource.uncompressedData();
  PictureHeader header{};
  if (static_cast<std::size_t>(bytes.size()) < sizeof header) return {};
  std::memcpy(&header, bytes.constData(), sizeof header);
  const qsizetype row = static_cast<qsizetype>(header.width) * 4;
  // The length must match exactly, so that each row copied below lies inside the data: 10 by 5
  // pixels need 16 + 40 * 5 = 216 bytes.
  if (std::memcmp(header.magic, kPictureMagic, sizeof header.magic) != 0 ||
      bytes.size() != static_cast<qsizetype>(sizeof header) + row * header.height)
    return {};
  // The image allocates its own pixels, so the pixmap does not depend on `bytes`, which ends with
  // this function.
  QImage image(static_cast<int>(header.width), static_cast<int>(header.height),
               static_cast<QImage::Format>(header.format));
  const char* pixels = bytes.constData() + sizeof header;
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(image.scanLine(y), pixels + row * y, static_cast<std::size_t>(row));
  image.setDevicePixelRatio(ratio);
  return QPixmap::fromImage(std::move(image));
}

// A picture that the start-up shows is kept in the stored form; the others as their PNGs.
QPixmap Load(QStringView name, qreal ratio) {
  const QString base = QStringLiteral(":/art/") + name.toString();
  QPixmap stored = Stored(base + QStringLiteral(".kpic"), ratio);
  if (!stored.isNull()) return stored;
  QPixmap drawn(base + QStringLiteral(".png"));
  drawn.setDevicePixelRatio(ratio);
  return drawn;
}

void AddToIcon(QIcon& icon, const QString& name, QIcon::Mode mode) {
  if (name.isEmpty()) return;
  icon.addPixmap(Picture(name, 1.0), mode);
  // As an icon made from files does: the twice-size drawing only where a screen needs it.
  if (qApp->devicePixelRatio() <= 1.0) return;
  const QPixmap twice = Picture(name, 2.0);
  // Without a double-size drawing Picture falls back to the plain one at ratio 1, which the icon
  // already has.
  if (twice.devicePixelRatio() > 1.0) icon.addPixmap(twice, mode);
}

}  // namespace

QPixmap Picture(QStringView name, qreal ratio) {
  if (ratio > 1.0) {
    // Any ratio above 1, such as 1.25, takes this drawing marked as 2.0, so 64 pixels across cover
    // 32 logical ones.
    QPixmap twice = Load(name.toString() + QStringLiteral("@2x"), 2.0);
    if (!twice.isNull()) return twice;
  }
  return Load(name, 1.0);
}

void ShowDeclaredPictures(QWidget* form) {
  const auto widgets = form->findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    const QString picture = widget->property("picture").toString();
    if (picture.isEmpty()) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setPixmap(Picture(picture, label->devicePixelRatioF()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      QIcon icon;
      AddToIcon(icon, picture, QIcon::Normal);
      // With no such property the name is empty and nothing is added; QIcon then derives the
      // disabled look from the normal picture.
      AddToIcon(icon, button->property("disabledPicture").toString(), QIcon::Disabled);
      button->setIcon(icon);
    }
  }
}

QIcon ProgramIcon() {
  QIcon icon;
  // The theme sizes above 64 only serve the desktop, which reads them from the icon theme.
  for (const QString& name : {QStringLiteral("icon32"), QStringLiteral("icon64")})
    icon.addPixmap(Picture(name, 1.0));
  return icon;
}

}  // namespace kelbo
