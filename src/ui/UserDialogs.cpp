/*
 * Runs each question as a dialog on the stack whose exec() blocks the caller in a nested event
 * loop until it is answered, so timers and other events still run meanwhile. Both file dialogs go
 * through RunFileDialog, which converts the filters first and completes the chosen name last.
 */
#include "ui/UserDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace tervane::ui {

namespace {

QString RunFileDialog(QWidget* parent, const FileDialogSpec& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters(QtNameFilters(request.filter));
  dialog.setDefaultSuffix(request.defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // A name the dialog has already completed contains a dot and passes unchanged, so the suffix is
  // not added twice.
  return WithDefaultSuffix(dialog.selectedFiles().first(), request.defaultSuffix);
}

}  // namespace

QString QtUserDialogs::OpenFileName(QWidget* parent, const FileDialogSpec& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString QtUserDialogs::SaveFileName(QWidget* parent, const FileDialogSpec& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

bool QtUserDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  box.setWindowModality(Qt::ApplicationModal);
  // Closing the box without choosing Yes counts as No.
  return box.exec() == QMessageBox::Yes;
}

void QtUserDialogs::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void QtUserDialogs::ShowError(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void QtUserDialogs::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

QStringList QtNameFilters(const QString& filter) {
  QStringList result;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Parts are taken two at a time; a last description without a pattern is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    // Qt reads the patterns from the description's last parentheses.
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    // Cuts the old pattern text so that it doesn't appear twice. "Logs (*.log)" with the pattern
    // "*.log;*.txt" becomes "Logs (*.log *.txt)".
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) description.truncate(open);
    result << description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                  QLatin1Char(')');
  }
  return result;
}

QString WithDefaultSuffix(const QString& path, const QString& suffix) {
  if (path.isEmpty() || suffix.isEmpty()) return path;
  const QString name = QFileInfo(path).fileName();
  // Only the last path element is tested, and a dot anywhere in it counts as an extension:
  // "a.b/report" gets the suffix, "scan.v1" does not. A path ending in "/" has no name to
  // complete.
  if (name.isEmpty() || name.contains(QLatin1Char('.'))) return path;
  return path + QLatin1Char('.') + suffix;
}

}  // namespace tervane::ui
