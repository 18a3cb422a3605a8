#include "engine/ExpressionRules.h"

#include <hs.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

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

// A thread's scratch space, grown to fit the last three databases it
// scanned (a rule set's full and narrow databases).
struct ThreadScratch {
  hs_scratch_t* scratch = nullptr;
  uint64_t serial[3] = {0, 0, 0};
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

std::string CacheFile(const std::string& cacheDir, const std::vector<std::string>& expressions,
                      const std::vector<unsigned int>& ids) {
  std::string key = hs_version();
  key += '\0';
  key += std::to_string(kRuleFlags);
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint64_t stored = 0;
  if (bytes.size() <= sizeof stored) return nullptr;
  std::memcpy(&stored, bytes.data(), sizeof stored);
  std::string_view database(bytes.data() + sizeof stored, bytes.size() - sizeof stored);
  if (PathSet::Hash(database) != stored) return nullptr;
  hs_database_t* db = nullptr;
  if (hs_deserialize_database(database.data(), database.size(), &db) != HS_SUCCESS) return nullptr;
  return db;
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
}

}  // namespace

struct ExpressionRules::Database {
  hs_database_t* db = nullptr;
  uint64_t serial = 0;
  ~Database() {
    if (db) hs_free_database(db);
  }
};

ExpressionRules::ExpressionRules() = default;
ExpressionRules::~ExpressionRules() = default;
ExpressionRules::ExpressionRules(ExpressionRules&&) noexcept = default;
ExpressionRules& ExpressionRules::operator=(ExpressionRules&&) noexcept = default;

std::unique_ptr<ExpressionRules::Database> ExpressionRules::Compile(const std::vector<std::string>& texts,
                                                                    const std::vector<unsigned int>& ids,
                                                                    const std::string& cacheDir) const {
  auto database = std::make_unique<Database>();
  const std::string cacheFile = cacheDir.empty() ? "" : CacheFile(cacheDir, texts, ids);
  if (!cacheFile.empty()) database->db = ReadCache(cacheFile);
  if (!database->db) {
    std::vector<const char*> expressions;
    std::vector<unsigned int> flags(ids.size(), kRuleFlags);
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
  std::vector<std::string> expressions;
  std::vector<unsigned int> all;
  for (size_t i = 0; i < rules_.size(); ++i) {
    expressions.push_back(rules_[i].expression);
    all.push_back(static_cast<unsigned int>(i));
  }
  database_ = Compile(expressions, all, cacheDir);  // also reports a rule Vectorscan refuses, by its line
  // A narrow database holds, of each rule, the top-level alternatives that
  // can match a text of its alphabet, each under the rule's number.
  for (TextAlphabet alphabet : {TextAlphabet::kPlain, TextAlphabet::kCommon}) {
    std::vector<std::string> pieces;
    std::vector<unsigned int> owners;
    for (size_t i = 0; i < rules_.size(); ++i)
      for (std::string_view alternative : TopLevelAlternatives(rules_[i].expression))
        if (!NeedsByteOutside(alternative, alphabet)) {
          pieces.emplace_back(alternative);
          owners.push_back(static_cast<unsigned int>(i));
        }
    if (!pieces.empty()) narrow_[static_cast<int>(alphabet)] = Compile(pieces, owners, cacheDir);
  }
}

namespace {

uint32_t Scan(const hs_database_t* db, uint64_t serial, std::string_view text) {
  ThreadScratch& local = threadScratch;
  if (local.serial[0] != serial && local.serial[1] != serial && local.serial[2] != serial) {
    // Grows the thread's scratch to fit this database as well.
    if (hs_alloc_scratch(db, &local.scratch) != HS_SUCCESS) throw std::bad_alloc();
    local.serial[local.next] = serial;
    local.next = (local.next + 1) % 3;
  }
  uint32_t best = ExpressionRules::kNone;
  hs_scan(db, text.data(), static_cast<unsigned int>(text.size()), 0, local.scratch, OnMatch, &best);
  return best;
}

}  // namespace

uint32_t ExpressionRules::Match(std::string_view text) const {
  if (!database_ || text.size() > UINT_MAX) return kNone;
  const TextAlphabet alphabet = AlphabetOf(text);
  if (alphabet == TextAlphabet::kAny) return Scan(database_->db, database_->serial, text);
  const Database* narrow = narrow_[static_cast<int>(alphabet)].get();
  return narrow ? Scan(narrow->db, narrow->serial, text) : kNone;
}

uint32_t ExpressionRules::MatchEveryRule(std::string_view text) const {
  if (!database_ || text.size() > UINT_MAX) return kNone;
  return Scan(database_->db, database_->serial, text);
}

}  // namespace tervane
