#pragma once

#include "FormSupport.h"
#include "Ports.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TForm2;
}

namespace kelbo {

// The configuration window: choose the analyzer's program file and store the settings.
// Always shown modally; keeps its path and place from one showing to the next.
class TForm2 final : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(const Services& services, QWidget* parent = nullptr);
  ~TForm2() override;

  // Shows the window modally and returns once it has closed, however it was closed.
  void ShowModal();

 private slots:
  void Button3Click();
  void Edit1Change();
  void Button1Click();
  void Button2Click();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TForm2> ui_;
  Services services_;
  // The name last chosen in the program file dialog, offered the next time.
  QString openDialog1FileName_;
  KeyboardReturn keyboard_;
  bool placed_ = false;
  bool building_ = true;
};

extern TForm2* Form2;

}  // namespace kelbo
