// The modal questions the windows put to the operator, and the shell's
// "open" action, behind one interface: the program uses the Qt dialogs
// (QtUserDialogs), tests answer them themselves.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace tervane::ui {

// A file dialog's settings: filter in description|pattern pairs (as in
// UiTexts.h) and the default suffix for a typed name without one.
struct FileDialogSpec {
  QString filter;
  QString defaultSuffix;
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // The chosen path, or an empty string when the operator cancels. The open
  // dialog accepts names of files that don't exist; the save dialog asks
  // nothing before replacing a file.
  virtual QString OpenFileName(QWidget* parent, const FileDialogSpec& request) = 0;
  virtual QString SaveFileName(QWidget* parent, const FileDialogSpec& request) = 0;
  // Yes/No question, Yes the default button, no icon. True for Yes.
  virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
  // A box with an OK button: without icon / with the error icon.
  virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;
  virtual void ShowError(QWidget* parent, const QString& caption, const QString& text) = 0;
  // The shell's open action on a URL (a mailto: link); the outcome is ignored.
  virtual void OpenUrl(const QUrl& url) = 0;
};

// The real dialogs: QFileDialog, QMessageBox, QDesktopServices.
class QtUserDialogs : public UserDialogs {
 public:
  QString OpenFileName(QWidget* parent, const FileDialogSpec& request) override;
  QString SaveFileName(QWidget* parent, const FileDialogSpec& request) override;
  bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
  void ShowError(QWidget* parent, const QString& caption, const QString& text) override;
  void OpenUrl(const QUrl& url) override;
};

// "Desc (*.log)|*.log|All files (*.*)|*.*" as Qt name filters:
// "Desc (*.log)" and "All files (*)" ("*.*" means every file, as on the
// system the filters come from, not only names with a dot).
QStringList QtNameFilters(const QString& filter);

// path with "." + suffix appended when its last element has no extension
// (what the dialogs do to a typed name); the empty path stays empty.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

}  // namespace tervane::ui
