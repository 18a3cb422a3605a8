// tervane-sig: the container tool for the people who maintain the signature
// sets. Lists, extracts and packs containers in the form the program reads.
// Arguments are parsed into ToolOptions, then run; only main turns errors
// into the exit status.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ProgramFolder.h"
#include "engine/Text.h"
#include "signatures/DataFile.h"
#include "signatures/DataFileWriter.h"
#include "signatures/Keys.h"
#include "signatures/SignatureSets.h"

namespace fs = std::filesystem;
using namespace tervane;

namespace {

constexpr char kUsage[] =
    R"(Usage: tervane-sig [--key TEXT] COMMAND ARGUMENTS...

Reads and writes Tervane signature containers ("Sigvault.dat", "Vorlish.dat").

Commands:
  list CONTAINER
      One line per record, in file order: name, second name and payload size
      in bytes, separated by tabs.
  extract CONTAINER NAME [SECOND]
      Writes the payload of the first record named NAME (and SECOND, when
      given) to standard output, unscrambled. Names compare without regard
      to letter case.
  pack CONTAINER DIR
      Writes a new container from the regular files of DIR: one record per
      file, named after the file, with the second name "ce". When DIR holds
      a file ORDER, its lines name the files in the order they are packed
      (empty lines and lines starting with "#" are skipped; ORDER itself is
      not packed); files it does not name follow in name order, with a note
      on standard error. Without ORDER all files go in name order. Files
      whose names start with "." are left out. The container is written to
      a temporary file and renamed, so a failed pack leaves the old one as
      it was. Packing Sigvault.dat or Vorlish.dat warns about every entry
      the scan will not read.

Options:
  --key TEXT   The container's key. Without it the key comes from Keys.cfg
               beside this tool: "known" for a container named Sigvault.dat,
               "pattern" for Vorlish.dat; other names need --key. --key ""
               reads or writes an unscrambled container.
  -h, --help   Shows this text.

Exit status: 0 on success, 2 on any error (the error text goes to standard
error).
)";

struct ToolOptions {
  bool help = false;
  std::string command;
  std::vector<std::string> operands;
  std::optional<std::string> key;
};

class UsageError : public Error {
 public:
  using Error::Error;
};

ToolOptions ParseArguments(int argc, char** argv) {
  ToolOptions options;
  bool onlyOperands = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!onlyOperands && (arg == "-h" || arg == "--help")) {
      options.help = true;
    } else if (!onlyOperands && arg == "--key") {
      if (i + 1 >= argc) throw UsageError("--key needs a value");
      options.key = argv[++i];
    } else if (!onlyOperands && arg.rfind("--key=", 0) == 0) {
      options.key = arg.substr(6);
    } else if (!onlyOperands && arg == "--") {
      onlyOperands = true;
    } else if (!onlyOperands && arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else if (options.command.empty()) {
      options.command = arg;
    } else {
      options.operands.push_back(arg);
    }
  }
  if (options.help) return options;
  auto need = [&](size_t least, size_t most) {
    if (options.operands.size() < least || options.operands.size() > most)
      throw UsageError("wrong number of arguments for " + options.command);
  };
  if (options.command == "list")
    need(1, 1);
  else if (options.command == "extract")
    need(2, 3);
  else if (options.command == "pack")
    need(2, 2);
  else if (options.command.empty())
    throw UsageError("no command given");
  else
    throw UsageError("unknown command " + options.command);
  return options;
}

std::string ContainerKey(const ToolOptions& options, const std::string& container) {
  if (options.key) return *options.key;
  const std::string name = fs::path(container).filename().string();
  const bool known = CompareText(name, kKnownContainerName) == 0;
  const bool pattern = CompareText(name, kPatternContainerName) == 0;
  if (!known && !pattern)
    throw Error("No key for a container named '" + name + "': only " + kKnownContainerName + " and " +
                kPatternContainerName + " take theirs from Keys.cfg; use --key");
  const ContainerKeys keys = LoadContainerKeys(ProgramFolder());
  return known ? keys.known : keys.pattern;
}

// Opens an existing container; unlike the program, the tool never creates one.
std::unique_ptr<TDataFile> OpenContainer(const ToolOptions& options, const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw CannotOpenFile(path);
  auto reader = std::make_unique<TDataFile>(path, "");
  reader->SetKey(ContainerKey(options, path));
  return reader;
}

void List(const ToolOptions& options) {
  auto reader = OpenContainer(options, options.operands[0]);
  // Entry names are bytes of the file: on a terminal they are shown escaped.
  const bool tty = isatty(STDOUT_FILENO);
  auto shown = [&](std::string_view text) { return tty ? EscapeForTerminal(text) : std::string(text); };
  for (const TEntryHeader& h : reader->Entries())
    std::cout << shown(h.NameText()) << '\t' << shown(h.SecondNameText()) << '\t' << h.DataSize << '\n';
  std::cout.flush();
  if (!std::cout) throw StreamWriteError();
}

void Extract(const ToolOptions& options) {
  const std::string& path = options.operands[0];
  const std::string& name = options.operands[1];
  const std::string second = options.operands.size() > 2 ? options.operands[2] : "";
  auto reader = OpenContainer(options, path);
  std::string payload;
  if (reader->ReadEntry(name, second, payload) < 0)
    throw Error("No entry '" + name + (second.empty() ? "" : "' with second name '" + second) + "' in " +
                path);
  std::cout.write(payload.data(), static_cast<std::streamsize>(payload.size()));
  std::cout.flush();
  if (!std::cout) throw StreamWriteError();
}

// The files of dir to pack, in packing order.
std::vector<std::string> PackOrder(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw Error("Cannot open folder " + dir);
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name == "ORDER" || name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    if (e.is_regular_file(typeError)) files.push_back(name);
  }
  if (ec) throw Error("Cannot read folder " + dir);
  std::sort(files.begin(), files.end());

  const fs::path orderPath = fs::path(dir) / "ORDER";
  if (!fs::exists(orderPath, ec)) return files;
  const std::vector<std::string> lines = SplitLines(ReadWholeFile(orderPath.string()));
  std::vector<std::string> ordered;
  std::set<std::string> listed;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty() || line[0] == '#') continue;
    const std::string where = orderPath.string() + " line " + std::to_string(n + 1) + ": ";
    if (!std::binary_search(files.begin(), files.end(), line))
      throw Error(where + "no file '" + line + "' in " + dir);
    if (!listed.insert(line).second) throw Error(where + "'" + line + "' is listed twice");
    ordered.push_back(line);
  }
  for (const std::string& name : files) {
    if (listed.count(name)) continue;
    std::cerr << "tervane-sig: note: " << name << " is not listed in " << orderPath.string()
              << "; packed after the listed files\n";
    ordered.push_back(name);
  }
  return ordered;
}

void Pack(const ToolOptions& options) {
  const std::string& container = options.operands[0];
  const std::string& dir = options.operands[1];
  TDataFileWriter writer(ContainerKey(options, container));
  const std::string containerName = fs::path(container).filename().string();
  const bool shipped = containerName == kPatternContainerName || containerName == kKnownContainerName;
  for (const std::string& name : PackOrder(dir)) {
    if (shipped && !ScanReadsEntry(containerName, name))
      std::cerr << "tervane-sig: warning: the scan does not read an entry named " << name << " from "
                << containerName << "\n";
    std::string payload = ReadWholeFile((fs::path(dir) / name).string());
    writer.Add(name, kEntrySecondName, payload);
  }
  writer.SaveToFile(container);
}

void Run(const ToolOptions& options) {
  if (options.help) {
    std::cout << kUsage;
    return;
  }
  if (options.command == "list")
    List(options);
  else if (options.command == "extract")
    Extract(options);
  else
    Pack(options);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Run(ParseArguments(argc, argv));
    return 0;
  } catch (const UsageError& e) {
    std::cerr << "tervane-sig: " << e.what() << "\nTry 'tervane-sig --help'.\n";
  } catch (const Error& e) {
    std::cerr << "tervane-sig: " << (e.File().empty() ? "" : e.File() + ": ") << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tervane-sig: " << e.what() << '\n';
  }
  return 2;
}
