/*
 * Builds a fixed-layout window of captions around one clickable label, with every position given
 * in pixels relative to the parent widget. The constructor creates the widgets from the outside in
 * and connects the button to its handler. The label has no click signal of its own, so its mouse
 * events pass through the window's event filter, which hands a left-button release on to the link
 * handler. That handler goes through the UserDialogs reference, which must therefore outlive the
 * window.
 */
#include "ui/CreditsWindow.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "ui/UiTexts.h"
#include "ui/UserDialogs.h"

namespace tervane::ui {

namespace {

QLabel* NewLabel(QWidget* parent, const char* objectName, const char* text, const QRect& geometry) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(objectName));
  label->setGeometry(geometry);
  return label;
}

}  // namespace

CreditsWindow::CreditsWindow(UserDialogs& dialogs, QWidget* parent)
    : SmallWindow("Form3", kCreditsCaption, parent), dialogs_(dialogs) {
  QWidget* panel = NewPanel(this, "Panel1", QRect(8, 8, 377, 177));

  auto* group = new QGroupBox(QString::fromLatin1(kCreditsGroup), panel);
  group->setObjectName(QStringLiteral("GroupBox1"));
  group->setGeometry(8, 8, 361, 129);

  QLabel* name = NewLabel(group, "Label1", kProductName, QRect(16, 24, 200, 13));
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  NewLabel(group, "Label2", kProductLine, QRect(16, 40, 300, 13));

  auto* rule = new QFrame(group);
  rule->setObjectName(QStringLiteral("Bevel1"));
  rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  rule->setGeometry(16, 64, 337, 9);

  QLabel* writtenBy = NewLabel(group, "Label3", kWrittenBy, QRect(16, 72, 104, 13));
  // The width must be fitted to the text before it is read below: a fitted width of 60 puts Label4
  // at x = 16 + 60 + 6 = 82.
  writtenBy->adjustSize();
  Label4 = NewLabel(group, "Label4", kAuthor, QRect(16 + writtenBy->width() + 6, 72, 120, 13));
  Label4->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  Label4->setCursor(Qt::PointingHandCursor);
  Label4->adjustSize();
  Label4->installEventFilter(this);

  closeb = new QPushButton(QString::fromLatin1(kClose), panel);
  closeb->setObjectName(QStringLiteral("closeb"));
  closeb->setGeometry(288, 144, 81, 25);
  connect(closeb, &QPushButton::clicked, this, &CreditsWindow::closebClick);
}

void CreditsWindow::closebClick() { close(); }

void CreditsWindow::Label4Click() { dialogs_.OpenUrl(QUrl(QString::fromLatin1(kAuthorMail))); }

bool CreditsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label4Click();
    // Returning true ends the event here; everything else goes on to the base class.
    return true;
  }
  return SmallWindow::eventFilter(watched, event);
}

}  // namespace tervane::ui
