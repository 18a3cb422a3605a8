#include "engine/ExpressionRules.h"

#include <fcntl.h>
#include <hs.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "engine/PathSet.h"
#include "engine/RuleAlphabet.h"

namespace tervane {

std::vector<ExpressionRule> ParseExpressionRules(const LineList& lines) {
  std::vector<ExpressionRule> rules;
  for (size_t i = 0; i < lines.Count(); ++i) {
    std::string_view line = lines[i];
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t space = line.rfind(' ');
    const std::string where = "Expression rule line " + std::to_string(i + 1);
    if (space == std::string_view::npos || space + 1 == line.size())
      throw Error(where + " has no description (the last word of the line)");
    std::string_view expression = line.substr(0, space);
    while (!expression.empty() && expression.back() == ' ') expression.remove_suffix(1);
    if (expression.empty()) throw Error(where + " has no expression");
    rules.push_back({std::string(expression), std::string(line.substr(space + 1)), i + 1});
  }
  return rules;
}

namespace {

// Every database gets a number, so that a thread can tell whether its
// scratch space was last sized for the database it is about to scan.
std::atomic<uint64_t> nextSerial{1};

// A thread's scratch space, grown to fit the last databases it scanned (a
// rule set's full, narrow and joined databases).
struct ThreadScratch {
  hs_scratch_t* scratch = nullptr;
  uint64_t serial[5] = {0, 0, 0, 0, 0};
  unsigned next = 0;
  ~ThreadScratch() {
    if (scratch) hs_free_scratch(scratch);
  }
};
thread_local ThreadScratch threadScratch;

int OnMatch(unsigned int id, unsigned long long, unsigned long long, unsigned int, void* context) {
  auto* best = static_cast<uint32_t*>(context);
  if (id < *best) *best = id;
  return id == 0 ? 1 : 0;  // nothing can come before the first rule
}

}  // namespace

std::string ExpressionCacheDir() {
  auto env = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
  };
  if (std::string dir = env("TERVANE_CACHE_DIR"); !dir.empty()) return dir;
  if (std::string dir = env("XDG_CACHE_HOME"); !dir.empty()) return dir + "/tervane";
  if (std::string dir = env("HOME"); !dir.empty()) return dir + "/.cache/tervane";
  return "";
}

namespace {

constexpr unsigned kRuleFlags = HS_FLAG_CASELESS | HS_FLAG_DOTALL | HS_FLAG_SINGLEMATCH;
// For texts joined by line ends: "^" and "$" hold at every line end as at
// the ends of one text, and "." does not cross one. Within a text of a
// narrow alphabet (no line end in it) every rule matches as with kRuleFlags.
constexpr unsigned kJoinedFlags = HS_FLAG_CASELESS | HS_FLAG_MULTILINE;

std::string CacheFile(const std::string& cacheDir, const std::vector<std::string>& expressions,
                      const std::vector<unsigned int>& ids, unsigned int flags) {
  std::string key = hs_version();
  key += '\0';
  key += std::to_string(flags);
  for (size_t i = 0; i < ids.size(); ++i) {
    key += '\0';
    key += std::to_string(ids[i]);
    key += ':';
    key += expressions[i];
  }
  char name[64];
  std::snprintf(name, sizeof name, "/expressions-%016llx.hsdb",
                static_cast<unsigned long long>(PathSet::Hash(key)));
  return cacheDir + name;
}

hs_database_t* ReadCache(const std::string& path) {
  // Mapped rather than read: megabytes that are only read over once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* mapped = MAP_FAILED;
  uint64_t stored = 0;
  if (::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(sizeof stored))
    mapped = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return nullptr;
  const size_t size = static_cast<size_t>(st.st_size);
  const char* bytes = static_cast<const char*>(mapped);
  std::memcpy(&stored, bytes, sizeof stored);
  const std::string_view database(bytes + sizeof stored, size - sizeof stored);
  hs_database_t* db = nullptr;
  if (PathSet::Hash(database) != stored ||
      hs_deserialize_database(database.data(), database.size(), &db) != HS_SUCCESS)
    db = nullptr;
  ::munmap(mapped, size);
  if (!db) return nullptr;
  // A file in use stays young (see RemoveStaleCaches).
  std::error_code ec;
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
  return db;
}

// Every change of the rules (and every library update) leaves its compiled
// files behind: a new file's writer removes those no scan has read for a
// long time.
void RemoveStaleCaches(const std::string& cacheDir) {
  constexpr auto kStale = std::chrono::hours(24 * 60);
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& entry : std::filesystem::directory_iterator(cacheDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("expressions-", 0) != 0 || entry.path().extension() != ".hsdb") continue;
    std::error_code timeError;
    const auto written = entry.last_write_time(timeError);
    if (!timeError && now - written > kStale) std::filesystem::remove(entry.path(), timeError);
  }
}

// Best effort: a cache that cannot be written only costs the next compile.
void WriteCache(const std::string& cacheDir, const std::string& path, const hs_database_t* db) {
  char* bytes = nullptr;
  size_t length = 0;
  if (hs_serialize_database(db, &bytes, &length) != HS_SUCCESS) return;
  std::error_code ec;
  std::filesystem::create_directories(cacheDir, ec);
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const uint64_t hash = PathSet::Hash(std::string_view(bytes, length));
    out.write(reinterpret_cast<const char*>(&hash), sizeof hash);
    out.write(bytes, static_cast<std::streamsize>(length));
    out.close();
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  std::free(bytes);
  if (!ec) std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
  if (!ec) RemoveStaleCaches(cacheDir);
}

}  // namespace

struct ExpressionRules::Database {
  hs_database_t* db = nullptr;
  uint64_t serial = 0;
  ~Database() {
    if (db) hs_free_database(db);
  }
};

struct ExpressionRules::EveryRule {
  std::string cacheDir;
  std::once_flag once;
  std::unique_ptr<Database> database;
};

namespace {

// The expressions of rules, each under its own number.
std::pair<std::vector<std::string>, std::vector<unsigned int>> EveryExpression(
    const std::vector<ExpressionRule>& rules) {
  std::pair<std::vector<std::string>, std::vector<unsigned int>> every;
  for (size_t i = 0; i < rules.size(); ++i) {
    every.first.push_back(rules[i].expression);
    every.second.push_back(static_cast<unsigned int>(i));
  }
  return every;
}

}  // namespace

ExpressionRules::ExpressionRules() = default;
ExpressionRules::~ExpressionRules() = default;
ExpressionRules::ExpressionRules(ExpressionRules&&) noexcept = default;
ExpressionRules& ExpressionRules::operator=(ExpressionRules&&) noexcept = default;

std::unique_ptr<ExpressionRules::Database> ExpressionRules::Compile(const std::vector<std::string>& texts,
                                                                    const std::vector<unsigned int>& ids,
                                                                    unsigned int flagsOfAll,
                                                                    const std::string& cacheDir) const {
  auto database = std::make_unique<Database>();
  const std::string cacheFile = cacheDir.empty() ? "" : CacheFile(cacheDir, texts, ids, flagsOfAll);
  if (!cacheFile.empty()) database->db = ReadCache(cacheFile);
  if (!database->db) {
    std::vector<const char*> expressions;
    std::vector<unsigned int> flags(ids.size(), flagsOfAll);
    for (const std::string& text : texts) expressions.push_back(text.c_str());
    hs_compile_error_t* error = nullptr;
    if (hs_compile_multi(expressions.data(), flags.data(), ids.data(), static_cast<unsigned int>(ids.size()),
                         HS_MODE_BLOCK, nullptr, &database->db, &error) != HS_SUCCESS) {
      std::string reason = error && error->message ? error->message : "unknown reason";
      std::string where = "Expression rules";
      if (error && error->expression >= 0 && static_cast<size_t>(error->expression) < ids.size())
        where = "Expression rule line " +
                std::to_string(rules_[ids[static_cast<size_t>(error->expression)]].lineNumber);
      hs_free_compile_error(error);
      throw Error(where + ": " + reason);
    }
    if (!cacheFile.empty()) WriteCache(cacheDir, cacheFile, database->db);
  }
  database->serial = nextSerial.fetch_add(1);
  return database;
}

ExpressionRules::ExpressionRules(std::vector<ExpressionRule> rules, const std::string& cacheDir)
    : rules_(std::move(rules)) {
  if (rules_.empty()) return;
  everyRule_ = std::make_unique<EveryRule>();
  everyRule_->cacheDir = cacheDir;
  const auto [expressions, ids] = EveryExpression(rules_);
  std::error_code ec;
  if (cacheDir.empty() ||
      !std::filesystem::is_regular_file(CacheFile(cacheDir, expressions, ids, kRuleFlags), ec))
    EveryRuleDatabase();  // compiled now: it also reports a rule the library refuses, by its line
  // A narrow database holds, of each rule, the top-level alternatives that
  // can match a text of its alphabet, rewritten for it, each under the
  // rule's number, for texts joined by line ends. A rule that cannot be
  // read through (a flag group, an escape not known here) is left out of it
  // and goes, as written, into a database of such rules that every narrow
  // text is also matched with alone: joined to others and ended by a line
  // end, it might answer otherwise ("\z" holds only at the very end). The
  // two alphabets compile side by side.
  std::vector<uint8_t> unread[2];
  std::vector<std::future<std::unique_ptr<Database>>> compiling;
  for (TextAlphabet alphabet : {TextAlphabet::kPlain, TextAlphabet::kCommon}) {
    std::vector<uint8_t>* unreadHere = &unread[static_cast<int>(alphabet)];
    unreadHere->assign(rules_.size(), 0);
    compiling.push_back(std::async(std::launch::async, [this, alphabet, unreadHere, &cacheDir] {
      std::vector<std::string> pieces;
      std::vector<unsigned int> owners;
      for (size_t i = 0; i < rules_.size(); ++i) {
        std::vector<std::string> own;
        bool unreadRule = false;
        for (std::string_view alternative : TopLevelAlternatives(rules_[i].expression))
          if (std::optional<std::string> piece = ForAlphabet(alternative, alphabet, &unreadRule))
            own.push_back(std::move(*piece));
        if (unreadRule) {
          (*unreadHere)[i] = 1;
          continue;
        }
        for (std::string& piece : own) {
          pieces.push_back(std::move(piece));
          owners.push_back(static_cast<unsigned int>(i));
        }
      }
      return pieces.empty() ? nullptr : Compile(pieces, owners, kJoinedFlags, cacheDir);
    }));
  }
  for (int a = 0; a < 2; ++a) joined_[a] = compiling[static_cast<size_t>(a)].get();
  std::vector<std::string> unreadExpressions;
  std::vector<unsigned int> unreadIds;
  for (size_t i = 0; i < rules_.size(); ++i)
    if (unread[0][i] || unread[1][i]) {
      unreadExpressions.push_back(rules_[i].expression);
      unreadIds.push_back(static_cast<unsigned int>(i));
    }
  if (!unreadIds.empty()) unreadRules_ = Compile(unreadExpressions, unreadIds, kRuleFlags, cacheDir);
}

const ExpressionRules::Database& ExpressionRules::EveryRuleDatabase() const {
  EveryRule& every = *everyRule_;
  std::call_once(every.once, [&] {
    const auto [expressions, ids] = EveryExpression(rules_);
    every.database = Compile(expressions, ids, kRuleFlags, every.cacheDir);
  });
  return *every.database;
}

namespace {

hs_scratch_t* ScratchFor(const hs_database_t* db, uint64_t serial) {
  ThreadScratch& local = threadScratch;
  if (std::find(std::begin(local.serial), std::end(local.serial), serial) == std::end(local.serial)) {
    // Grows the thread's scratch to fit this database as well.
    if (hs_alloc_scratch(db, &local.scratch) != HS_SUCCESS) throw std::bad_alloc();
    local.serial[local.next] = serial;
    local.next = (local.next + 1) % std::size(local.serial);
  }
  return local.scratch;
}

// The text copied so that it ends on a 64-byte boundary. The library's
// answers must not depend on where a text lies in memory, yet Vectorscan
// 5.4.9 (Debian 12) misses some matches that end in a partial last vector
// of the text, and which ones depends on the address. Scanned from here a
// text always gets the same answer, the one a whole last vector gives.
// With withLineEnd, a line end follows the copy (and ends on the boundary).
std::string_view EndingOnABoundary(std::string_view text, bool withLineEnd = false) {
  constexpr size_t kVector = 64;
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
  };
  thread_local Buffer buffer;
  const size_t size = text.size() + (withLineEnd ? 1 : 0);
  const size_t need = size + 2 * kVector;
  if (buffer.size < need) {
    buffer.size = std::max(need, buffer.size * 2);
    buffer.bytes.reset(new char[buffer.size]);
  }
  const auto base = reinterpret_cast<uintptr_t>(buffer.bytes.get());
  const uintptr_t end = (base + size + kVector) & ~uintptr_t(kVector - 1);
  char* start = reinterpret_cast<char*>(end - size);
  if (!text.empty()) std::memcpy(start, text.data(), text.size());
  if (withLineEnd) start[text.size()] = '\n';
  return {start, size};
}

uint32_t Scan(const hs_database_t* db, uint64_t serial, std::string_view text) {
  hs_scratch_t* scratch = ScratchFor(db, serial);
  uint32_t best = ExpressionRules::kNone;
  text = EndingOnABoundary(text);
  hs_scan(db, text.data(), static_cast<unsigned int>(text.size()), 0, scratch, OnMatch, &best);
  return best;
}

struct AloneScan {
  uint64_t textEnd;
  uint32_t best = ExpressionRules::kNone;
};

int OnAloneMatch(unsigned int id, unsigned long long, unsigned long long to, unsigned int, void* context) {
  auto* scan = static_cast<AloneScan*>(context);
  if (to > scan->textEnd) return 0;  // it took the line end in
  if (id < scan->best) scan->best = id;
  return id == 0 ? 1 : 0;
}

// The first rule of a database for texts ending with a line end that
// matches text (which holds none) alone. Vectorscan 5.4.9 misses some
// matches that end on the last byte of a short buffer (18 to 64 bytes) in
// the single-text form of a database; with the text's line end behind it,
// as in a joined scan, it finds them.
uint32_t ScanAlone(const hs_database_t* db, uint64_t serial, std::string_view text) {
  const std::string_view bytes = EndingOnABoundary(text, true);
  AloneScan scan{text.size()};
  hs_scan(db, bytes.data(), static_cast<unsigned int>(bytes.size()), 0, ScratchFor(db, serial), OnAloneMatch,
          &scan);
  return scan.best;
}

struct JoinedScan {
  const std::vector<uint32_t>* ends;
  std::vector<uint8_t>* marked;
};

// Marks the text a match ends in (or on whose line end it ends).
int OnJoinedMatch(unsigned int, unsigned long long, unsigned long long to, unsigned int, void* context) {
  auto* scan = static_cast<JoinedScan*>(context);
  const auto last = static_cast<uint32_t>(to == 0 ? 0 : to - 1);
  const size_t text = static_cast<size_t>(std::lower_bound(scan->ends->begin(), scan->ends->end(), last) -
                                          scan->ends->begin());
  if (text < scan->marked->size()) (*scan->marked)[text] = 1;
  return 0;
}

}  // namespace

uint32_t ExpressionRules::Match(std::string_view text) const {
  if (rules_.empty() || text.size() > UINT_MAX) return kNone;
  const TextAlphabet alphabet = AlphabetOf(text);
  if (alphabet == TextAlphabet::kAny) return MatchEveryRule(text);
  const Database* joined = joined_[static_cast<int>(alphabet)].get();
  const uint32_t found = joined ? ScanAlone(joined->db, joined->serial, text) : kNone;
  return unreadRules_ ? std::min(found, Scan(unreadRules_->db, unreadRules_->serial, text)) : found;
}

void ExpressionRules::MatchBatch(ExpressionBatch& batch) const {
  for (int alphabet = 0; alphabet < 2; ++alphabet) {
    const std::vector<uint32_t>& ends = batch.ends_[alphabet];
    batch.found_[alphabet].assign(ends.size(), kNone);
    const Database* joined = joined_[alphabet].get();
    if (ends.empty() || !joined || batch.joined_[alphabet].size() > UINT_MAX) continue;
    // The joined scan finds every text that holds a match, and a few more
    // (a match may run from one text into the next); those few are then
    // matched alone, which also names the first rule.
    batch.marked_.assign(ends.size(), 0);
    JoinedScan scan{&ends, &batch.marked_};
    const std::string_view text = EndingOnABoundary(batch.joined_[alphabet]);
    hs_scan(joined->db, text.data(), static_cast<unsigned int>(text.size()), 0,
            ScratchFor(joined->db, joined->serial), OnJoinedMatch, &scan);
    for (uint32_t i = 0; i < ends.size(); ++i)
      if (batch.marked_[i])
        batch.found_[alphabet][i] = ScanAlone(joined->db, joined->serial, batch.Text(alphabet, i));
  }
  if (unreadRules_)
    for (int alphabet = 0; alphabet < 2; ++alphabet)
      for (uint32_t i = 0; i < batch.ends_[alphabet].size(); ++i) {
        uint32_t& found = batch.found_[alphabet][i];
        found = std::min(found, Scan(unreadRules_->db, unreadRules_->serial, batch.Text(alphabet, i)));
      }
}

void ExpressionBatch::Clear() {
  for (int a = 0; a < 2; ++a) {
    joined_[a].clear();
    ends_[a].clear();
    found_[a].clear();
  }
}

ExpressionBatch::Ticket ExpressionBatch::Add(TextAlphabet alphabet, std::string_view text) {
  const int a = alphabet == TextAlphabet::kPlain ? 0 : 1;
  joined_[a].append(text);
  ends_[a].push_back(static_cast<uint32_t>(joined_[a].size()));
  joined_[a] += '\n';
  return {static_cast<uint8_t>(a), static_cast<uint32_t>(ends_[a].size() - 1)};
}

std::string_view ExpressionBatch::Text(int alphabet, uint32_t index) const {
  const uint32_t begin = index == 0 ? 0 : ends_[alphabet][index - 1] + 1;
  return std::string_view(joined_[alphabet]).substr(begin, ends_[alphabet][index] - begin);
}

uint32_t ExpressionRules::MatchEveryRule(std::string_view text) const {
  if (rules_.empty() || text.size() > UINT_MAX) return kNone;
  const Database& every = EveryRuleDatabase();
  return Scan(every.db, every.serial, text);
}

}  // namespace tervane
