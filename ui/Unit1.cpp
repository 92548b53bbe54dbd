#include "Unit1.h"

#include "ErrorDisplay.h"
#include "FormSupport.h"
#include "Pictures.h"
#include "Unit2.h"
#include "Unit3.h"
#include "ui_Unit1.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>

namespace kelbo {

TForm1* Form1 = nullptr;

// The shown descriptions name the patterns in capitals, while the patterns match any case, as
// a Windows dialog would. "Quake @ Demo File" is the Quake 2 entry exactly as the program has
// always shown it (a slipped Shift on the "2"): users know it so, and it is not corrected.
const QStringList& TForm1::DemoFilters() {
  static const QStringList filters{
      QStringLiteral("Quake 1 Demo File (*.DEM) (*.[dD][eE][mM])"),
      QStringLiteral("QuakeWorld Demo File (*.QWD) (*.[qQ][wW][dD])"),
      QStringLiteral("Quake @ Demo File (*.DM2) (*.[dD][mM]2)"),
  };
  return filters;
}

TForm1::TForm1(const Services& services, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>()), services_(services) {
  BuildForm(this, *ui_, false, 16);
  FitCheckBoxCaptions(this, 600);
  ShowDeclaredPictures(this);
  FitWidthToText(ui_->Label1);
  // The menu bar's height depends on the font; the window is the fixed client area plus it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  for (int n = 1; n <= kSwitchCount; ++n) {
    const Switch s = SwitchAt(n);
    // The switches with rules are bound through their handlers in the form file.
    if (OptionSet::HasRule(s)) continue;
    connect(CheckBox(s), &QCheckBox::toggled, this, [this, s] { SwitchToggled(s); });
  }
  for (int n = 1; n <= kFieldCount; ++n) {
    const Field f = FieldAt(n);
    connect(Edit(f), &QLineEdit::textChanged, this, [this, f](const QString& text) {
      Perform([&] { request_.options.SetText(f, ToText(text)); });
    });
  }
  MirrorModel();
  FocusFirstInTabOrder(this);
}

TForm1::~TForm1() = default;

void TForm1::Attach(TForm2* form2, TForm3* form3) {
  form2_ = form2;
  form3_ = form3;
}

QCheckBox* TForm1::CheckBox(Switch s) const {
  return findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(Number(s)));
}

QLineEdit* TForm1::Edit(Field f) const {
  return findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(Number(f)));
}

void TForm1::Perform(const std::function<void()>& action) {
  // The widgets show what the model holds before an error box comes up over them.
  ShowErrorsOf(services_.messageBoxes, [&] {
    try {
      action();
    } catch (...) {
      MirrorModel();
      throw;
    }
    MirrorModel();
  });
}

void TForm1::MirrorModel() {
  const OptionSet& options = request_.options;
  for (int n = 1; n <= kSwitchCount; ++n) {
    QCheckBox* box = CheckBox(SwitchAt(n));
    const QSignalBlocker block(box);
    box->setChecked(options.Checked(SwitchAt(n)));
    box->setEnabled(options.Enabled(SwitchAt(n)));
  }
  for (int n = 1; n <= kFieldCount; ++n) {
    QLineEdit* edit = Edit(FieldAt(n));
    const QSignalBlocker block(edit);
    const QString text = FromText(options.GetText(FieldAt(n)));
    if (edit->text() != text) edit->setText(text);
    edit->setEnabled(options.Enabled(FieldAt(n)));
  }
  ui_->Button1->setEnabled(options.Button1Enabled());
  ui_->SpeedButton1->setEnabled(options.SpeedButton1Enabled());
}

void TForm1::SwitchToggled(Switch s) {
  const bool checked = CheckBox(s)->isChecked();
  Perform([&] { request_.options.SetChecked(s, checked); });
}

void TForm1::CheckBox3Click() { SwitchToggled(Switch::CheckBox3); }
void TForm1::CheckBox4Click() { SwitchToggled(Switch::CheckBox4); }
void TForm1::CheckBox10Click() { SwitchToggled(Switch::CheckBox10); }
void TForm1::CheckBox11Click() { SwitchToggled(Switch::CheckBox11); }
void TForm1::CheckBox15Click() { SwitchToggled(Switch::CheckBox15); }
void TForm1::CheckBox13Click() { SwitchToggled(Switch::CheckBox13); }

void TForm1::SpeedButton3Click() {
  Perform([&] {
    request_.SpeedButton3Click([&](const Text& initialName) -> std::optional<DemoSelection> {
      FileDialogRequest dialog;
      // Modal to the whole application either way; the owner only places it over this window.
      dialog.owner = this;
      dialog.title = QStringLiteral("Open Quake 1/2/QW Demo File");
      dialog.nameFilters = DemoFilters();
      dialog.hideDetails = true;
      dialog.filterIndex = demoFilterIndex_;
      dialog.initialName = FromText(initialName);
      dialog.accept = FileDialogRequest::Accept::ExistingFiles;
      std::optional<FileDialogAnswer> answer = services_.fileDialogs->Open(dialog);
      if (!answer) return std::nullopt;
      demoFilterIndex_ = answer->filterIndex;
      DemoSelection selection;
      for (const QString& file : answer->files) selection.names.push_back(PathToText(file));
      return selection;
    });
  });
}

void TForm1::SpeedButton2Click() {
  Perform([&] { request_.SpeedButton2Click(); });
}

void TForm1::SpeedButton1Click() {
  Perform([&] {
    RunPorts ports;
    ports.ShowSelectAFile = [&] {
      MessageRequest box;
      box.text = QStringLiteral("Select a File!");
      services_.messageBoxes->Show(box);
    };
    ports.LoadSettings = [&](Text& analyzerPath, Text& analyzerConfigFile) {
      return services_.LoadSettings(analyzerPath, analyzerConfigFile,
                                    [this] { return ShowConfigurationWindow(); });
    };
    // Waits on this thread: no window message is handled until the analyzer has ended, so
    // input given meanwhile reaches a reset window whose Run is unavailable.
    ports.StartAndWait = services_.StartAndWait;
    request_.SpeedButton1Click(ports);
  });
}

void TForm1::Button1Click() {
  Perform([&] {
    request_.options.Button1Click([&](const Text& proposed) -> std::optional<Text> {
      FileDialogRequest dialog;
      dialog.owner = this;
      dialog.initialName = FromText(proposed);
      dialog.accept = FileDialogRequest::Accept::AnyFile;
      std::optional<FileDialogAnswer> answer = services_.fileDialogs->Open(dialog);
      if (!answer || answer->files.isEmpty()) return std::nullopt;
      return PathToText(answer->files.first());
    });
  });
}

bool TForm1::ShowConfigurationWindow() {
  if (services_.IsQuitting()) return false;
  form2_->ShowModal();
  return !services_.IsQuitting();
}

void TForm1::Config1Click() {
  Perform([&] {
    if (!ShowConfigurationWindow()) return;
    services_.LoadSettings(request_.AnalyzerPath, request_.AnalyzerConfigFile,
                           [this] { return ShowConfigurationWindow(); });
  });
}

void TForm1::Exit1Click() { close(); }

void TForm1::About1Click() { form3_->ShowAbout(); }

bool TForm1::event(QEvent* event) {
  // The form file gives the window its face before it makes any control.
  if (event->type() == QEvent::FontChange) MainFaceWhileBuilding::Offer(font());
  return QMainWindow::event(event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (CloseOnAltF4(this, event) || PressAccessLetter(this, event)) return;
  QMainWindow::keyPressEvent(event);
}

void TForm1::setVisible(bool visible) {
  // Placed before its native window is made, at its laid-out size, the window is made where it
  // shows: a native window moved once made has its frame asked for, round trips to the display
  // before the first frame.
  if (visible && !placed_) {
    layout()->activate();
    CentreAtFirstShowing(this, placed_);
  }
  QMainWindow::setVisible(visible);
}

}  // namespace kelbo
