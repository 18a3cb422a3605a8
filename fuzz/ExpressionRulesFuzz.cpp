// Loads random rule lists: a bad line or expression must end in an Error
// that names it, never in a crash; a rule set that compiles must answer
// Match() on any text, and on a text of a narrow alphabet (matched with the
// rules rewritten for that alphabet, alone or in a batch) as every rule would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ExpressionRules.h"
#include "engine/RuleAlphabet.h"
#include "engine/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Compiling is the costly part: a few short rules say as much as many long ones.
  if (size > 600) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  tervane::LineList lines(tervane::SplitLines(text));
  if (lines.Count() > 8) return 0;
  try {
    tervane::ExpressionRules rules(tervane::ParseExpressionRules(lines));
    const uint32_t hit = rules.Match(text);
    if (hit != tervane::ExpressionRules::kNone && hit >= rules.Size()) __builtin_trap();
    (void)rules.Match("/index.php?id=1%27%20or%201=1--");
    std::string plain, common;
    for (char c : text) {
      const tervane::TextAlphabet of = tervane::AlphabetOfByte(static_cast<unsigned char>(c));
      if (of == tervane::TextAlphabet::kPlain) plain += c;
      if (of != tervane::TextAlphabet::kAny) common += c;
    }
    tervane::ExpressionBatch batch;
    const std::string narrows[] = {plain, common};
    tervane::ExpressionBatch::Ticket tickets[2];
    for (int i = 0; i < 2; ++i) {
      if (rules.Match(narrows[i]) != rules.MatchEveryRule(narrows[i])) __builtin_trap();
      tickets[i] = batch.Add(tervane::AlphabetOf(narrows[i]), narrows[i]);
    }
    rules.MatchBatch(batch);
    for (int i = 0; i < 2; ++i)
      if (batch.Found(tickets[i]) != rules.MatchEveryRule(narrows[i])) __builtin_trap();
  } catch (const tervane::Error&) {
  }
  return 0;
}
