#pragma once

#include "FormSupport.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TForm3;
}

namespace kelbo {

// The About window: banner, name, version and credits. Not modal.
class TForm3 final : public QDialog {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);
  ~TForm3() override;

  // Shows the window where it stood when last hidden (centred the first time). While it is
  // shown already, even covered or minimized, nothing happens.
  void ShowAbout();

  void setVisible(bool visible) override;

 private slots:
  void Button1Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TForm3> ui_;
  bool placed_ = false;
  KeyboardReturn keyboard_;
};

extern TForm3* Form3;

}  // namespace kelbo
