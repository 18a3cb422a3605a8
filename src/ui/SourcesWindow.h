// The sources window (Form2): the intruder addresses of the last scan in
// their sorted order, their count, and saving them as an address list.
#pragma once

#include "engine/SourceRegistry.h"
#include "ui/SmallWindow.h"

class QLabel;
class QListWidget;
class QToolButton;

namespace tervane::ui {

class UserDialogs;

class SourcesWindow : public SmallWindow {
  Q_OBJECT

 public:
  // sources is the scan's registry (the list and SeenSources); it must
  // outlive the window. Errors of saving go to dialogs.
  SourcesWindow(const SourceRegistry& sources, UserDialogs& dialogs, QWidget* parent = nullptr);

  // Mirrors of the registry, called by the main window as the scan reports.
  void SourcesCleared();
  void SourceAdded(size_t position, const std::string& entry);
  // An entry got its host name (its new text) and moved from one position to another.
  void SourceUpdated(size_t from, size_t to, const std::string& entry);
  void SetSourcesLabel(const QString& text);

  // ipsave: asks for a file, writes the list to it, hides the window.
  void ipsaveClick();

  QListWidget* ListBox1 = nullptr;
  QLabel* iplab = nullptr;
  QToolButton* ipsave = nullptr;

 private:
  const SourceRegistry& sources_;
  UserDialogs& dialogs_;
};

}  // namespace tervane::ui
