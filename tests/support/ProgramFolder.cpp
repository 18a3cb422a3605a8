/*
 * Fills a temporary folder with configuration, two signature containers and the Conf profiles. The
 * same two key constants go into Keys.cfg and the containers, so the keys on disk match the data.
 */
#include "support/ProgramFolder.h"

#include "signatures/DataFileWriter.h"

namespace tervane::test {

namespace {
// The last line gets its line end too; an empty list gives an empty text.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
}  // namespace

ProgramFolder::ProgramFolder(const ProgramFolderContent& content) {
  Write("Keys.cfg", std::string("known=") + kKnownKey + "\npattern=" + kPatternKey +
                        "\ndefault=ABCDEFGHIJKLMNOPQRSTUVWXYZ012\n");
  Write("Defdoc.cfg", content.defdoc);
  TDataFileWriter known(kKnownKey), patterns(kPatternKey);
  for (const auto& [name, lines] : content.known) known.Add(name, "ce", Join(lines));
  for (const auto& [name, lines] : content.patterns) patterns.Add(name, "ce", Join(lines));
  known.SaveToFile(File("Sigvault.dat"));
  patterns.SaveToFile(File("Vorlish.dat"));
  // A name may hold a sub-folder: "sub/Empty" becomes Conf/sub/Empty.fmt.
  for (const auto& [name, text] : content.profiles) Write("Conf/" + name + ".fmt", text);
}

}  // namespace tervane::test
