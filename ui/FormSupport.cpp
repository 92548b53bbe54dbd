#include "FormSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kelbo {

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window->frameGeometry().size();
  const int left = std::max(area.left(), area.left() + (area.width() - size.width()) / 2);
  const int top = std::max(area.top(), area.top() + (area.height() - size.height()) / 2);
  window->move(left, top);
}

void CentreAtFirstShowing(QWidget* window, bool& placed) {
  if (placed) return;
  placed = true;
  CentreOnScreen(window);
}

namespace {

// The letter after the single '&' of a caption, upper-cased; 0 when there is none.
QChar AccessLetter(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return QChar();
}

}  // namespace

bool PressAccessLetter(QWidget* form, const QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::ShiftModifier;
  if (mods != Qt::NoModifier || event->text().size() != 1) return false;
  if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) return false;
  const QChar letter = event->text().at(0).toUpper();
  if (!letter.isLetterOrNumber()) return false;
  const auto buttons = form->findChildren<QAbstractButton*>();
  for (QAbstractButton* button : buttons) {
    if (button->window() != form || AccessLetter(button->text()) != letter) continue;
    if (!button->isVisible()) continue;
    // A disabled button ignores its letter, and the key is used up all the same.
    if (button->isEnabled()) button->click();
    return true;
  }
  return false;
}

bool PressFocusedButton(QWidget* form, const QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
  if (!button || button->window() != form || !button->isEnabled()) return false;
  button->click();
  return true;
}

bool CloseOnAltF4(QWidget* form, const QKeyEvent* event) {
  if (event->key() != Qt::Key_F4 || event->modifiers() != Qt::AltModifier) return false;
  form->close();
  return true;
}

bool HandleDialogKey(QWidget* dialog, const QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) return true;
  return CloseOnAltF4(dialog, event) || PressFocusedButton(dialog, event) ||
         PressAccessLetter(dialog, event);
}

void SetFontPixelSize(QWidget* window, int pixels) {
  QFont font = window->font();
  font.setPixelSize(pixels);
  window->setFont(font);
}

void UseTwiceSizePicture(QLabel* label, const char* twice) {
  if (label->devicePixelRatioF() <= 1.0) return;
  QPixmap pixmap(QString::fromLatin1(twice));
  if (pixmap.isNull()) return;
  // The reader already takes the ratio from the "@2x" in the name; said here so a renamed
  // picture cannot be shown at twice the size.
  pixmap.setDevicePixelRatio(2.0);
  label->setPixmap(pixmap);
}

void FocusFirstInTabOrder(QWidget* window) {
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->window() == window &&
        !w->isHidden()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

}  // namespace kelbo

#include <QCheckBox>
#include <QProxyStyle>
#include <QStyleOptionButton>

namespace kelbo {
namespace {

class ClassicCheckBoxStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
        return 13;
      case PM_CheckBoxLabelSpacing:
        return 4;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
};

}  // namespace

void UseClassicCheckBoxes(QWidget* window, int clientWidth) {
  auto* style = new ClassicCheckBoxStyle;
  style->setParent(window);
  for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
    box->setStyle(style);
    // A few captions come out some pixels wider than the face they were measured in; those
    // boxes grow to the right by what is missing, never past the client area.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect room = style->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const int missing = box->fontMetrics().horizontalAdvance(box->text()) - room.width();
    if (missing <= 1) continue;  // the last glyph's side bearing may go
    const int limit = clientWidth - box->x();
    box->resize(std::min(box->width() + missing, std::max(limit, box->width())), box->height());
  }
}

}  // namespace kelbo
