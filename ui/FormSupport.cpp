#include "FormSupport.h"

#include "WindowFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kelbo {

void SetTitleBarButtons(QWidget* window, bool maximizeBox) {
  // Every window has a fixed frame: on Windows the hint gives the thin frame that cannot be
  // dragged (Qt's default there is a resizable one); X11 goes by the fixed size instead.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
  if (maximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  window->setWindowFlags(flags);
  if (maximizeBox) AddMaximizeBox(window);
}

void KeyboardReturn::Note(const QWidget* taker) {
  if (QWidget* active = QApplication::activeWindow(); active && active != taker) {
    window_ = active;
    return;
  }
  if (window_) return;
  const auto windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows) {
    if (qobject_cast<QMainWindow*>(window) && window->isVisible()) {
      window_ = window;
      return;
    }
  }
}

void KeyboardReturn::GiveBack() const {
  if (window_ && window_->isVisible()) window_->activateWindow();
}

namespace {

MainFaceWhileBuilding* building = nullptr;

}  // namespace

MainFaceWhileBuilding::MainFaceWhileBuilding() : standard_(QGuiApplication::font()) {
  building = this;
}

MainFaceWhileBuilding::~MainFaceWhileBuilding() {
  building = nullptr;
  if (QGuiApplication::font() == standard_) return;
  QGuiApplication::setFont(standard_);
  // Setting the default this way tells no widget; a window that took its face from the default
  // while it was built asks for it again.
  const auto windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows) {
    QEvent changed(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(window, &changed);
  }
}

void MainFaceWhileBuilding::Offer(const QFont& face) {
  if (building) QGuiApplication::setFont(face);
}

void FitWidthToText(QLabel* label) { label->resize(label->sizeHint().width(), label->height()); }

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins frame = ExpectedFrame(window);
  const QSize size = window->size().grownBy(frame);
  const int left = std::max(area.left(), area.left() + (area.width() - size.width()) / 2);
  const int top = std::max(area.top(), area.top() + (area.height() - size.height()) / 2);
  // As move() does for a made window; for one not made yet it would have the frame go there
  // once the window manager has framed it, a place different by the frame.
  window->setGeometry(QRect(QPoint(left + frame.left(), top + frame.top()), window->size()));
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
  const bool alt = mods == Qt::AltModifier;
  if (mods != Qt::NoModifier && !alt) return false;
  // Alone, a letter typed into a text field is the field's.
  if (!alt && qobject_cast<QLineEdit*>(QApplication::focusWidget())) return false;
  const int key = event->key();
  QChar letter;
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    letter = QChar(key);
  } else if (event->text().size() == 1) {
    letter = event->text().at(0).toUpper();
  }
  if (!letter.isLetterOrNumber()) return false;
  const auto buttons = form->findChildren<QAbstractButton*>();
  for (QAbstractButton* button : buttons) {
    if (button->window() != form || AccessLetter(button->text()) != letter) continue;
    if (!button->isVisible()) continue;
    // A disabled button ignores its letter, and the key is used up all the same. With Alt the
    // button shows itself pressed a moment and acts from the event loop, as a toolkit shortcut
    // does: a dialog it opens does not run inside the handling of this key.
    if (button->isEnabled()) {
      if (alt) {
        button->animateClick();
      } else {
        button->click();
      }
    }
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

void TakeAccessLetters(QWidget* form) {
  const auto buttons = form->findChildren<QAbstractButton*>();
  for (QAbstractButton* button : buttons) button->setShortcut(QKeySequence());
}

void SetFontPixelSize(QWidget* window, int pixels) {
  QFont font = window->font();
  font.setPixelSize(pixels);
  window->setFont(font);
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
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionButton>

namespace kelbo {
namespace {

// A standard picture of the style, made only when it is first drawn or measured. The menu
// bar gives its overflow button such a picture when it is built, and making it decodes several
// PNGs at start-up for a button that only shows when the menu does not fit.
class DeferredStandardIcon final : public QIconEngine {
 public:
  DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which)
      : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return Icon().isNull(); }
  QIconEngine* clone() const override { return new DeferredStandardIcon(style_, which_); }

 private:
  const QIcon& Icon() {
    if (!made_ && style_) icon_ = style_->standardIcon(which_);
    made_ = true;
    return icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QIcon icon_;
  bool made_ = false;
};

class ProgramStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    // The classic check box: a 13-pixel box and a 4-pixel gap before the caption, the room the
    // declared widths leave for it; the toolkit's own gap is wider and would clip the longer
    // captions. Only the main window has check boxes.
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

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                     const QWidget* widget) const override {
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
      return QIcon(new DeferredStandardIcon(baseStyle(), which));
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

}  // namespace

QStyle* CreateProgramStyle() { return new ProgramStyle; }

void FitCheckBoxCaptions(QWidget* window, int clientWidth) {
  for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
    // A few captions come out some pixels wider than the face they were measured in; those
    // boxes grow to the right by what is missing, never past the client area.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const int missing = box->fontMetrics().horizontalAdvance(box->text()) - room.width();
    if (missing <= 1) continue;  // the last glyph's side bearing may go
    const int limit = clientWidth - box->x();
    box->resize(std::min(box->width() + missing, std::max(limit, box->width())), box->height());
  }
}

}  // namespace kelbo
