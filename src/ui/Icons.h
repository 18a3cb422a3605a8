// The program's pictures, drawn for Tervane and compiled in as resources
// (sources in src/ui/icons/: SVG drawings and the PNG files made from them).
#pragma once

#include <QIcon>

namespace tervane::ui {

// A grey server case with a red cube (16 and 32 pixel images).
QIcon ProgramIcon();
// Tool-button glyphs: an open folder with a blue arrow, a floppy disk, two
// list pages with a blue arrow.
QIcon OpenGlyph();
QIcon SaveGlyph();
QIcon SourcesGlyph();

}  // namespace tervane::ui
