#include "ui/Icons.h"

namespace tervane::ui {

namespace {

// The full-colour picture whether or not the pointer is over the button;
// only a disabled button (during a scan) shows the greyed form Qt derives.
QIcon Glyph(const char* path) {
  QIcon icon;
  QPixmap pixmap(QString::fromLatin1(path));
  for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) icon.addPixmap(pixmap, mode);
  return icon;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/tervane/icons/tervane-16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/tervane/icons/tervane-32.png"), QSize(32, 32));
  return icon;
}

QIcon OpenGlyph() { return Glyph(":/tervane/icons/open.png"); }
QIcon SaveGlyph() { return Glyph(":/tervane/icons/save.png"); }
QIcon SourcesGlyph() { return Glyph(":/tervane/icons/sources.png"); }

}  // namespace tervane::ui
