// The baseline for the start-up benchmark: a plain Qt window with the main window's client
// size and as many check boxes, two columns of them, and nothing else.

#include <QApplication>
#include <QCheckBox>
#include <QString>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare window");
  window.setFixedSize(600, 403);
  constexpr int kBoxes = 22;
  for (int i = 0; i < kBoxes; ++i) {
    auto* box = new QCheckBox(QString("Option number %1").arg(i + 1), &window);
    box->setGeometry(i < kBoxes / 2 ? 8 : 352, 8 + (i % (kBoxes / 2)) * 24, 240, 17);
    box->setChecked(i % 3 == 0);
  }
  window.show();
  return app.exec();
}
