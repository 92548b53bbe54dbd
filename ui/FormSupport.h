#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QLabel;

namespace kelbo {

// The title bar of the program's fixed-size windows: the system menu, the minimize and close
// boxes and, where asked for, the maximize box. Called before the form is built: changing a
// window's flags rebuilds its focus chain.
void SetTitleBarButtons(QWidget* window, bool maximizeBox);

// Gives the keyboard back to the window that had it before a dialog or a secondary window took
// it, as a window manager would; on a display without one the keyboard would go nowhere.
class KeyboardReturn final {
 public:
  // Notes the window that has the keyboard now, other than `taker`. Right after a window
  // closed none has it yet: then the one noted before stays, or else the main window.
  void Note(const QWidget* taker = nullptr);
  void GiveBack() const;

 private:
  QPointer<QWidget> window_;
};

// Notes the keyboard's window when made and gives the keyboard back when it ends: around a
// modal dialog.
class ScopedKeyboardReturn final {
 public:
  ScopedKeyboardReturn() { keyboard_.Note(); }
  ~ScopedKeyboardReturn() { keyboard_.GiveBack(); }
  ScopedKeyboardReturn(const ScopedKeyboardReturn&) = delete;
  ScopedKeyboardReturn& operator=(const ScopedKeyboardReturn&) = delete;

 private:
  KeyboardReturn keyboard_;
};

// Builds a window from its form file as every window of the program is built: the title bar
// first (changing a window's flags rebuilds its focus chain), then the declared look, the
// buttons' access letters taken from the toolkit, and the font height in pixels, so the
// declared geometry fits its captions whatever the screen's logical dots per inch. A secondary
// window (with a maximize box) only hides when closed; closing it does not end the program.
template <typename Form, typename FormFile>
void BuildForm(Form* form, FormFile& formFile, bool secondary, int fontPixels) {
  SetTitleBarButtons(form, secondary);
  formFile.setupUi(form);
  TakeAccessLetters(form);
  SetFontPixelSize(form, fontPixels);
  if (secondary) form->setAttribute(Qt::WA_QuitOnClose, false);
}

// A text field lays out its empty text in the program's default face as it is made, before it
// takes its window's. While one of these lives, the default is the face the main window offers
// once its form file has given it one, which the first frame needs anyway: the windows built
// meanwhile load no other face for that. When it ends, the default is the one it found again,
// and the windows that take theirs from it (the menus) take it back.
class MainFaceWhileBuilding final {
 public:
  MainFaceWhileBuilding();
  ~MainFaceWhileBuilding();
  MainFaceWhileBuilding(const MainFaceWhileBuilding&) = delete;
  MainFaceWhileBuilding& operator=(const MainFaceWhileBuilding&) = delete;

  // The main window's face, as it changes; only while one of these lives does it count.
  static void Offer(const QFont& face);

 private:
  QFont standard_;
};

// A label's width follows its text; its height stays as declared.
void FitWidthToText(QLabel* label);

// Puts a window in the middle of the screen it is on, never left of or above the screen's
// top-left corner. The window's client area goes where its frame, as known now, puts it: under
// X11 a window whose native window is not made yet has no frame (see WindowFrame.h).
void CentreOnScreen(QWidget* window);

// Centres the window at its first showing only; later showings keep the place it was left at.
void CentreAtFirstShowing(QWidget* window, bool& placed);

// A letter presses the enabled, visible button of `form` whose caption underlines it: with Alt
// wherever the focus is, alone when the focus is not in a text field, as a user of the
// original windows expects. A disabled button's letter is used up and does nothing. True when
// the key was taken.
bool PressAccessLetter(QWidget* form, const QKeyEvent* event);

// Takes the underlined letters of the buttons of `form` away from the toolkit's shortcuts, so
// that only PressAccessLetter presses them, in the window that was given the key. The toolkit
// matches a shortcut against the window it has last seen become active, and that lags behind
// the keyboard while a window is just getting it: Alt+C meant for the configuration window as
// it came up pressed the main window's Clear (blocked behind it) and the window stayed.
void TakeAccessLetters(QWidget* form);

// Enter presses the button that has the focus, as on the platform the windows come from;
// neither of our dialogs has a default button that would take it otherwise.
bool PressFocusedButton(QWidget* form, const QKeyEvent* event);

// Alt+F4 closes the window, as its system menu's Close does. A window manager that takes the
// key itself does the same; with none, the window still closes.
bool CloseOnAltF4(QWidget* form, const QKeyEvent* event);

// The keys of the two small windows: Esc closes nothing (neither button is the cancel button),
// then Alt+F4, Enter on the focused button and the access letters. True when the key was taken.
bool HandleDialogKey(QWidget* dialog, const QKeyEvent* event);

// The font height of the windows is given in pixels, so the declared geometry fits its
// captions whatever the screen's logical dots per inch.
void SetFontPixelSize(QWidget* window, int pixels);

// Gives the focus to the first enabled control in the window's tab order.
void FocusFirstInTabOrder(QWidget* window);

}  // namespace kelbo

class QStyle;

namespace kelbo {

// The program's style: the desktop's own with the classic check box, and the menu bar's
// overflow picture made only if it is ever needed. Set once for the whole application before
// any window is built, so no control needs a style of its own.
QStyle* CreateProgramStyle();

// Widens the check boxes whose captions do not fit their declared width, up to the client area.
void FitCheckBoxCaptions(QWidget* window, int clientWidth);

}  // namespace kelbo
