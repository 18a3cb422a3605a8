/*
 * Shows the scan's sources as rows that follow the registry and saves them on request. Nothing is
 * sorted here: each report carries the row position, so the calls must arrive in the order of the
 * registry's own changes. Saving reads the registry itself and not the rows.
 */
#include "ui/SourcesWindow.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <exception>

#include "engine/Text.h"
#include "ui/Icons.h"
#include "ui/UiTexts.h"
#include "ui/UserDialogs.h"

namespace tervane::ui {

SourcesWindow::SourcesWindow(const SourceRegistry& sources, UserDialogs& dialogs, QWidget* parent)
    : SmallWindow("Form2", kSourcesCaption, parent), sources_(sources), dialogs_(dialogs) {
  QWidget* panel = NewPanel(this, "Panel1", QRect(8, 8, 377, 177));

  auto* group = new QGroupBox(QString::fromLatin1(kSourceGroup), panel);
  group->setObjectName(QStringLiteral("GroupBox1"));
  group->setGeometry(8, 8, 361, 129);

  ListBox1 = new QListWidget(group);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(16, 24, 337, 97);
  ListBox1->setUniformItemSizes(true);

  iplab = new QLabel(QString::fromLatin1(kNoSources), panel);
  iplab->setObjectName(QStringLiteral("iplab"));
  iplab->setGeometry(8, 144, 200, 13);

  ipsave = new QToolButton(panel);
  ipsave->setObjectName(QStringLiteral("ipsave"));
  ipsave->setGeometry(328, 144, 41, 25);
  ipsave->setAutoRaise(true);
  ipsave->setFocusPolicy(Qt::NoFocus);
  ipsave->setIcon(SaveGlyph());
  ipsave->setIconSize(QSize(34, 34));
  connect(ipsave, &QToolButton::clicked, this, &SourcesWindow::ipsaveClick);
}

// Only the rows go; the count label keeps its text until SetSourcesLabel is called.
void SourcesWindow::SourcesCleared() { ListBox1->clear(); }

void SourcesWindow::SourceAdded(size_t position, const std::string& entry) {
  ListBox1->insertItem(static_cast<int>(position),
                       QString::fromLocal8Bit(entry.data(), qsizetype(entry.size())));
}

void SourcesWindow::SourceUpdated(size_t from, size_t to, const std::string& entry) {
  // takeItem removes the row and hands over its ownership, or gives null for a position out of
  // range. The position to therefore counts without the moved row: in A, B, C, moving 0 to 2
  // leaves B, C and then gives B, C, A.
  QListWidgetItem* item = ListBox1->takeItem(static_cast<int>(from));
  if (!item) return;
  item->setText(QString::fromLocal8Bit(entry.data(), qsizetype(entry.size())));
  ListBox1->insertItem(static_cast<int>(to), item);
}

void SourcesWindow::SetSourcesLabel(const QString& text) { iplab->setText(text); }

void SourcesWindow::ipsaveClick() {
  const QString path =
      dialogs_.SaveFileName(this, {QString::fromLatin1(kSourcesFilter), QString::fromLatin1(kSourcesSuffix)});
  // An empty path means the operator cancelled: nothing is written and the window stays open.
  if (path.isEmpty()) return;
  try {
    sources_.SaveToFile(QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromLatin1(kAppTitle),
                       QString::fromLocal8Bit(DisplayErrorText(e.what())));
    // After a failed save the window stays up, so the operator can try another file.
    return;
  }
  hide();
}

}  // namespace tervane::ui
