// Expression rules: regular expressions with attack descriptions, for the
// shapes a fixed substring cannot express (a tautology with any numbers, a
// separator followed by any command). The rules are compiled together into
// one Hyperscan (or Vectorscan) database and run on the decoded request.
//
// A rule line is "EXPRESSION DESCRIPTION": the description is the text after
// the last space (it holds no space, its words joined with "_"), the
// expression everything before it, so an expression may hold spaces. Empty
// lines and lines starting with "#" are comments. Expressions use the PCRE
// syntax Hyperscan accepts, match without regard to letter case, and "."
// matches every byte. The first rule in list order that matches names the
// alert.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RuleAlphabet.h"
#include "engine/Text.h"

namespace tervane {

struct ExpressionRule {
  std::string expression;
  std::string description;
  size_t lineNumber = 0;  // in the rule list, from 1
};

// The rules of a rule list, in order. Throws Error naming the line for a
// line without a description or with an empty expression.
std::vector<ExpressionRule> ParseExpressionRules(const LineList& lines);

// The folder for compiled rule sets: $TERVANE_CACHE_DIR, else
// $XDG_CACHE_HOME/tervane, else $HOME/.cache/tervane; "" when none is set.
std::string ExpressionCacheDir();

// Texts gathered to be matched together (ExpressionRules::MatchBatch): a log
// holds thousands of short requests, and one scan over many of them costs
// far less than a scan each. Only texts of the narrow alphabets (kPlain,
// kCommon) gather; those hold no line end, which parts them. Reused from
// batch to batch, it keeps its buffers.
class ExpressionBatch {
 public:
  struct Ticket {
    uint8_t alphabet = 0;
    uint32_t index = 0;
  };
  void Clear();
  // Adds text, of the narrow alphabet given (AlphabetOf(text)).
  Ticket Add(TextAlphabet alphabet, std::string_view text);
  // After ExpressionRules::MatchBatch: the first rule that matches the
  // ticket's text, or ExpressionRules::kNone.
  uint32_t Found(Ticket ticket) const { return found_[ticket.alphabet][ticket.index]; }

 private:
  friend class ExpressionRules;
  std::string_view Text(int alphabet, uint32_t index) const;
  std::string joined_[2];           // the texts, each followed by "\n"
  std::vector<uint32_t> ends_[2];   // offset of each text's "\n"
  std::vector<uint32_t> found_[2];  // by text
  std::vector<uint8_t> marked_;     // texts a joined scan found something in
};

class ExpressionRules {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // An empty rule set: Match() always gives kNone.
  ExpressionRules();
  // Compiles rules. Throws Error naming the rule's line and the compiler's
  // reason for an expression the library rejects (or one that matches the
  // empty text, which would fire on every request).
  //
  // Compiling takes a second or more, so with a cacheDir the compiled form
  // is kept there in a file named after a hash of the rules and the library
  // version, and read back next time. A cache file that cannot be written
  // or read, or that the library refuses (damaged, another machine's), is
  // ignored and the rules are compiled. The database of every rule, which
  // only texts of no narrow alphabet need, is read from its cache file when
  // one first comes (it was compiled, so it compiles).
  explicit ExpressionRules(std::vector<ExpressionRule> rules, const std::string& cacheDir = "");
  ~ExpressionRules();
  ExpressionRules(ExpressionRules&&) noexcept;
  ExpressionRules& operator=(ExpressionRules&&) noexcept;

  // The index of the first rule (in list order) that matches text, or kNone.
  // A text of a narrow alphabet (RuleAlphabet.h) is scanned with only the
  // rules that can match it. Safe to call from several threads at once: each thread keeps
  // its own scratch space.
  uint32_t Match(std::string_view text) const;
  // Match on every text of batch at once; read the answers with
  // batch.Found(). The same answers as Match text by text.
  void MatchBatch(ExpressionBatch& batch) const;
  // Match with every rule, whatever the text: the answer for a text of
  // kAny (whose alphabet the caller knows), and for checking that the
  // narrower sets answer as all of them would.
  uint32_t MatchEveryRule(std::string_view text) const;

  size_t Size() const { return rules_.size(); }
  const ExpressionRule& Rule(uint32_t index) const { return rules_[index]; }

 private:
  struct Database;
  // Compiles texts[i] under the rule number ids[i].
  std::unique_ptr<Database> Compile(const std::vector<std::string>& texts,
                                    const std::vector<unsigned int>& ids, unsigned int flags,
                                    const std::string& cacheDir) const;

  struct EveryRule;
  // The database of every rule, read from the cache the first time a text
  // needs it (most logs never hold one).
  const Database& EveryRuleDatabase() const;

  std::vector<ExpressionRule> rules_;
  std::unique_ptr<EveryRule> everyRule_;
  // By alphabet (kPlain, kCommon): the rules that can match a text of it
  // (RuleAlphabet.h), for texts that each end with a line end, alone or
  // joined (ExpressionBatch): every match reported, "^" and "$" at the line
  // ends, "." never on one. None when no rule can match the alphabet.
  std::unique_ptr<Database> joined_[2];
  // The rules that could not be rewritten for an alphabet, as written and
  // with the flags of every rule: each narrow text is matched with them
  // alone. None when every rule could be rewritten.
  std::unique_ptr<Database> unreadRules_;
};

}  // namespace tervane
