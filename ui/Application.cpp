#include "Application.h"

#include "ErrorDisplay.h"
#include "FormSupport.h"
#include "Pictures.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QSettings>

namespace kelbo {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Only the application name: a display name would be appended to every window caption.
  setApplicationName(QString::fromLatin1(kApplicationTitle));
  setDesktopFileName(QStringLiteral("kelbo-dravlon"));
  if (toolkitSettings_.isValid()) {
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, toolkitSettings_.path());
  }
  setStyle(CreateProgramStyle());
  setWindowIcon(ProgramIcon());
  // The small windows are drawn in the classic dialog face; Arial is metric-compatible with
  // it at this size and is itself provided by Liberation Sans where it is missing.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
}

Application::~Application() {
  Form1 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
}

bool Application::CreateForms(Services services) {
  if (!services.IsQuitting) services.IsQuitting = [this] { return quitting_; };
  return ShowErrorsOf(boxes_, [&] {
    const MainFaceWhileBuilding face;
    form1_ = std::make_unique<TForm1>(services);
    Form1 = form1_.get();
    form1_->show();
    form1_->activateWindow();
    form2_ = std::make_unique<TForm2>(services);
    Form2 = form2_.get();
    form3_ = std::make_unique<TForm3>();
    Form3 = form3_.get();
    form1_->Attach(Form2, Form3);
  });
}

int Application::Run(Services services) {
  if (!CreateForms(std::move(services))) return 1;
  return exec();
}

bool Application::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  ShowErrorsOf(boxes_, [&] {
    handled = PressedByAltLetter(receiver, event) || QApplication::notify(receiver, event);
  });
  return handled;
}

bool Application::PressedByAltLetter(QObject* receiver, QEvent* event) {
  // Before the control with the focus sees the key: a text field would take it as its own.
  if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if ((key->modifiers() & ~Qt::ShiftModifier) != Qt::AltModifier) return false;
  QWidget* window = static_cast<QWidget*>(receiver)->window();
  if (!qobject_cast<TForm1*>(window) && !qobject_cast<TForm2*>(window) &&
      !qobject_cast<TForm3*>(window))
    return false;
  return PressAccessLetter(window, key);
}

bool Application::event(QEvent* event) {
  const bool handled = QApplication::event(event);
  if (event->type() == QEvent::Quit && event->isAccepted()) quitting_ = true;
  return handled;
}

}  // namespace kelbo
