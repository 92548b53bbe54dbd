#pragma once

#include "Ports.h"
#include "core/AnalysisRun.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;

namespace Ui {
class TForm1;
}

namespace kelbo {

class TForm2;
class TForm3;

// The main window: presents the analysis request's option set, the Run, Clear and Open
// buttons and the menu. The option set is the truth; the widgets only mirror it.
class TForm1 final : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(const Services& services, QWidget* parent = nullptr);
  ~TForm1() override;

  void setVisible(bool visible) override;

  // The two other windows, created after this one.
  void Attach(TForm2* form2, TForm3* form3);

  const AnalysisRequest& Request() const { return request_; }

  // The demo dialog's file types, in the order offered; shown without their patterns.
  static const QStringList& DemoFilters();

 private slots:
  void CheckBox3Click();
  void CheckBox4Click();
  void CheckBox10Click();
  void CheckBox11Click();
  void CheckBox15Click();
  void CheckBox13Click();
  void SpeedButton3Click();
  void SpeedButton2Click();
  void SpeedButton1Click();
  void Button1Click();
  void Config1Click();
  void Exit1Click();
  void About1Click();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCheckBox* CheckBox(Switch s) const;
  QLineEdit* Edit(Field f) const;
  void SwitchToggled(Switch s);
  // Runs one user action on the model, shows an error that escapes it, and mirrors the model
  // into the widgets whatever happened.
  void Perform(const std::function<void()>& action);
  void MirrorModel();
  bool ShowConfigurationWindow();

  std::unique_ptr<Ui::TForm1> ui_;
  Services services_;
  TForm2* form2_ = nullptr;
  TForm3* form3_ = nullptr;
  AnalysisRequest request_;
  int demoFilterIndex_ = 0;
  bool placed_ = false;
};

// The one main window, filled in by start-up.
extern TForm1* Form1;

}  // namespace kelbo
