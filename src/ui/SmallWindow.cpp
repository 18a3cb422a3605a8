/*
 * Sets up the frame the small windows have in common and places each one at its first showing.
 */
#include "ui/SmallWindow.h"

#include <QFrame>
#include <QScreen>

#include "ui/Icons.h"

namespace tervane::ui {

SmallWindow::SmallWindow(const char* objectName, const char* caption, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(QString::fromLatin1(caption));
  setWindowIcon(ProgramIcon());
  setFixedSize(393, 193);
}

void SmallWindow::ShowWindow() {
  if (!placed_) {
    placed_ = true;
    if (const QScreen* screen = this->screen()) {
      QRect area = screen->availableGeometry();
      // rect() is the client area, centred at (196, 96). On a free area of 1920 x 1040 at the
      // origin, centred at (959, 519), the window goes to (763, 423). placed_ keeps later calls
      // from undoing the operator's own move.
      move(area.center() - rect().center());
    }
  }
  show();
  raise();
}

QWidget* NewPanel(QWidget* parent, const char* objectName, const QRect& geometry) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(objectName));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setGeometry(geometry);
  return panel;
}

}  // namespace tervane::ui
