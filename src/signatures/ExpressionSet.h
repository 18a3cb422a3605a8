// The expression rules of the deep checks ship as one more entry of the
// pattern container, "expressions.txt". The pattern loader reads only its
// own nine entries, so a container with the new entry reads as before for
// every older reader, and one without it simply has no expression rules.
#pragma once

#include <string>

#include "engine/Text.h"
#include "signatures/Keys.h"

namespace tervane {

inline constexpr char kExpressionEntry[] = "expressions.txt";

// Replaces rules by the lines of "expressions.txt" in the pattern container
// "Vorlish.dat" of programDir (ending in "/"), read with the pattern key;
// empty when the entry is missing. Throws the reader's errors (a missing or
// unreadable container, "Invalid file format.").
void LoadExpressionLines(const std::string& programDir, const ContainerKeys& keys, LineList& rules);

}  // namespace tervane
