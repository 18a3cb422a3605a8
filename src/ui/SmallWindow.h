// What the sources and credits windows share: a fixed 393 x 193 client
// area, no minimise or maximise box, always on top, the program's icon,
// centred on the screen, and closing only hides.
#pragma once

#include <QWidget>

namespace tervane::ui {

class SmallWindow : public QWidget {
  Q_OBJECT

 public:
  SmallWindow(const char* objectName, const char* caption, QWidget* parent = nullptr);

  // Shows the window, centred on its screen the first time.
  void ShowWindow();

 private:
  bool placed_ = false;
};

// A raised frame with no layout; children are placed at fixed positions.
QWidget* NewPanel(QWidget* parent, const char* objectName, const QRect& geometry);

}  // namespace tervane::ui
