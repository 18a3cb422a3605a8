// Building the signature sets from the two containers beside the program.
//
//   "Vorlish.dat"  (pattern key)  -> "pattern description" lines, tried in
//                                    order by the scan
//   "Sigvault.dat" (known key)    -> the known vulnerable paths, and the
//                                    status texts entry "codref.txt"
//
// Every entry is requested with the second name "ce". The entry tables below
// are the one list of what the scan reads; the signature sources'
// data/signatures/*/ORDER files list the same entries in the same order.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/PathSet.h"
#include "engine/Text.h"
#include "signatures/Keys.h"

namespace tervane {

inline constexpr char kKnownContainerName[] = "Sigvault.dat";
inline constexpr char kPatternContainerName[] = "Vorlish.dat";
inline constexpr char kEntrySecondName[] = "ce";
inline constexpr char kStatusTextsEntry[] = "codref.txt";

// Entries of the known-signature container, in the order they are read.
// Note "Winroots.ext" without ".txt".
inline constexpr std::array<std::string_view, 35> kKnownPathEntries = {
    "Asp.txt",
    "Cfusion.txt",
    "Cgisys.txt",
    "Common.txt",
    "Decode.txt",
    "Domino.txt",
    "Dos.txt",
    "Filepar.txt",
    "Fpdirs.txt",
    "Fpexecdirs.txt",
    "Fpexecdirs.ex2.txt",
    "Iis.txt",
    "Ncsa.txt",
    "Ncsa.ext.txt",
    "Ndevice.txt",
    "Ndevice2.txt",
    "Php.txt",
    "Roots1.ex2.txt",
    "Roots1.ext.txt",
    "Roots1.txt",
    "Roots2.ex2.txt",
    "Roots2.ext.txt",
    "Roots2.txt",
    "Scanner.txt",
    "Scanner.ex2.txt",
    "Scanner.ex3.txt",
    "Scanner.ex4.txt",
    "Scanner.ex5.txt",
    "Scanner.ex6.txt",
    "Scanner.ex7.txt",
    "Scanner.ext.txt",
    "Unlisted.txt",
    "Winroots.txt",
    "Winroots.ext",
    "XUnicode.txt",
};

// Entries of the pattern container, in the order they are read.
inline constexpr std::array<std::string_view, 9> kPatternEntries = {
    "buffer.txt",  "command.txt",  "common1.txt",   "common2.txt",    "encoded.txt",
    "evasion.txt", "frequest.txt", "ssiattack.txt", "suspicious.txt",
};

// Appended after the pattern container's lines, in this order.
inline constexpr std::array<std::string_view, 2> kBuiltInPatternLines = {
    "< Cross_Site_Scripting_Attack",
    "> Cross_Site_Scripting_Attack",
};

// True when the scan reads an entry of that name from the container named
// containerName ("Vorlish.dat" or "Sigvault.dat"; any other name: false).
bool ScanReadsEntry(std::string_view containerName, std::string_view entry);

// Appends the lines of the pattern entries, in table order, to patterns,
// then the two built-in lines. A missing entry adds nothing. Throws the
// reader's errors ("Invalid file format." for a malformed container:
// patterns then keeps the lines of the entries before it and no built-in
// lines).
void LoadPatternSignatures(const std::string& programDir, const ContainerKeys& keys, LineList& patterns);

// Inserts into paths field 1 (fields split at single spaces) of every line
// of the known-path entries whose field 3 is not exactly "*". Errors as
// LoadPatternSignatures.
void LoadKnownPathSignatures(const std::string& programDir, const ContainerKeys& keys, PathSet& paths);

// Replaces statusTexts by the lines of "codref.txt" in the known-signature
// container (code=text lines); empty when the entry is missing. Errors as
// the reader's.
void ReadStatusTexts(const std::string& programDir, const ContainerKeys& keys, LineList& statusTexts);

}  // namespace tervane
