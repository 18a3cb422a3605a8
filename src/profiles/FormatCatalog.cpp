/*
 * Builds the list of known log formats and picks the one that reads a sample best.
 * LoadFormatCatalog puts the built-in format first and adds profiles through LoadFormatEntry,
 * turning failures into problem texts. DetectFormat runs ScoreSample on each entry and ranks the
 * scores, so the catalogue's order matters: it breaks ties.
 */
#include "profiles/FormatCatalog.h"

#include <algorithm>
#include <tuple>

#include "engine/ClientField.h"
#include "profiles/FormatProfiles.h"

namespace tervane {

namespace {

bool IsStatusCode(std::string_view s) {
  return s.size() == 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A method as servers write it, once the quote a positions profile leaves on
// it is taken off.
bool IsMethod(std::string_view m) {
  // Turns "\"GET" into "GET"; a lone quote becomes empty and is refused below.
  if (!m.empty() && m[0] == '"') m.remove_prefix(1);
  return !m.empty() && m.size() <= 16 && std::all_of(m.begin(), m.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
  });
}

bool LooksRead(const LineFields& f) {
  // A path, "*" or an http address is enough by itself; any other non-empty request, such as the
  // host and port of a CONNECT, needs a plausible method.
  const bool request = !f.request.empty() && (f.request[0] == '/' || f.request[0] == '*' ||
                                              f.request.substr(0, 4) == "http" || IsMethod(f.method));
  return request && IsWellFormedClient(f.client) && IsStatusCode(f.status);
}

}  // namespace

std::optional<FormatEntry> LoadFormatEntry(const std::string& programDir, const std::string& name) {
  const std::optional<std::string> path = FindProfileFile(programDir, name);
  if (!path) return std::nullopt;
  LineList lines;
  lines.LoadFromFile(*path);
  FormatEntry entry;
  entry.name = name;
  // format, example and detect all come from the same loaded lines, so the file is read once.
  entry.format = std::make_shared<const LogFormat>(LogFormat::FromProfile(lines, *path));
  entry.example = lines.Value("example");
  entry.detect = lines.Value("detect");
  return entry;
}

std::vector<FormatEntry> LoadFormatCatalog(const std::string& programDir,
                                           std::vector<std::string>* problems) {
  std::vector<FormatEntry> entries;
  FormatEntry builtIn;
  builtIn.name = kCommonLogFormat;
  builtIn.format = std::make_shared<const LogFormat>(LogFormat::FromPositions(FieldMap::CommonLogFormat()));
  builtIn.example = "127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] \"GET /apache_pb.gif HTTP/1.0\" 200 2326";
  entries.push_back(std::move(builtIn));
  std::vector<std::string> names;
  try {
    names = DiscoverProfiles(programDir);
  } catch (const std::exception& e) {
    // The catalogue goes on with whatever names it has, so the built-in entry is returned even
    // when the folder cannot be searched.
    if (problems) problems->push_back(std::string("Conf: ") + e.what());
  }
  for (const std::string& name : names) {
    // Compares with the entries loaded so far, so a profile sharing the built-in name never
    // replaces it.
    if (std::any_of(entries.begin(), entries.end(), [&](const FormatEntry& e) { return e.name == name; }))
      continue;
    try {
      // A name without a file directly in Conf gives no entry and is dropped without a problem
      // text.
      if (std::optional<FormatEntry> entry = LoadFormatEntry(programDir, name))
        entries.push_back(std::move(*entry));
    } catch (const std::exception& e) {
      if (problems) problems->push_back(name + ": " + e.what());
    }
  }
  return entries;
}

SampleScore ScoreSample(const LogFormat& format, const std::vector<std::string>& sample) {
  SampleScore score;
  ReadContext context(format);
  LineFields fields;
  for (const std::string& line : sample) {
    // Lines that are not requests, or whose fields look wrong, lower no score; they just add
    // nothing to good or extra.
    if (format.Read(line, fields, context) != LineKind::kRequest || !LooksRead(fields)) continue;
    ++score.good;
    score.extra += fields.extra;
  }
  return score;
}

std::optional<size_t> DetectFormat(const std::vector<FormatEntry>& entries,
                                   const std::vector<std::string>& sample) {
  std::optional<size_t> best;
  // good lines, whole lines described, detect= text found, not bare positions
  using Rank = std::tuple<size_t, bool, bool, bool>;
  // Tuples compare from left to right: 10 good lines beat 9 whatever follows, and at 10 each, a
  // format with no undescribed bytes beats one whose detect text was found.
  Rank bestRank{};
  for (size_t i = 0; i < entries.size(); ++i) {
    const SampleScore score = ScoreSample(*entries[i].format, sample);
    if (score.good == 0) continue;
    bool detected = false;
    if (!entries[i].detect.empty())
      for (const std::string& line : sample)
        detected = detected || line.find(entries[i].detect) != std::string::npos;
    const Rank rank{score.good, score.extra == 0, detected,
                    entries[i].format->kind() != LogFormat::Kind::kPositions};
    // The strict comparison keeps the earlier entry on a tie.
    if (!best || rank > bestRank) {
      best = i;
      bestRank = rank;
    }
  }
  return best;
}

}  // namespace tervane
