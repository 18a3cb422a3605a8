// The decoded form of a request field, the one text every deep check looks
// at: an attacker has many ways to write the same bytes ("%252e", "%c0%ae",
// "%u002e", "\", "/**/", letter case), and a check written against the
// decoded form sees through all of them at once.
#pragma once

#include <string>
#include <string_view>

#include "engine/RuleAlphabet.h"

namespace tervane {

// How many rounds of percent-decoding a request gets at most.
inline constexpr int kDecodeRounds = 3;

// Decodes request in this order:
//  1. Up to kDecodeRounds rounds, each of which turns "%XX" into its byte,
//     "%uXXXX" into its character (as UTF-8; fullwidth forms of ASCII and
//     code points below 0x80 as the ASCII byte), overlong UTF-8 forms of an
//     ASCII character (two, three and four bytes; also the lax C0/C1 forms
//     some servers took) into that character, and HTML character references
//     of ASCII ("&#60;", "&#x3c;", "&lt;" ...) into the character. "+" becomes
//     a space in the query (after the first "?" written as such), in the
//     first round only (later ones came from "%2B"); in the path a server
//     leaves it a "+". A later round leaves the escape of a control byte
//     other than NUL, tab, CR and LF as written ("%2508x" reads "%08x").
//     Decoding stops at the first round that changes nothing.
//  2. SQL comments "/*...*/" become one space; "/*!NNNNN" (a versioned
//     comment, whose content runs) becomes a space and its "*/" another.
//  3. "\" becomes "/"; then "/./" becomes "/" and a run of "/" one "/" (also
//     inside a query: "http://" reads "http:/").
//  4. The ASCII letters are lower-cased, and a no-break space (UTF-8
//     C2 A0, or the byte A0 after an ASCII byte) becomes a space.
// NUL and other control bytes stay in the text as they are. Malformed
// escapes stay as written. Never fails; the result is never longer than the
// request.
class RequestNormaliser {
 public:
  enum class Reading {
    kServer,  // as above: what a server's decoder makes of the request
    // Also what a shell, a lax decoder or a filter may make of it: "\" is
    // dropped in step 3 (a shell reads "w\ho\am\i" as "whoami"); a "+"
    // that was encoded ("%2B", "%252B") is a space like a "+" written as
    // such (payload lists write "+" for a space, and a client that encodes
    // the whole payload sends it as "%2B"), and so is a "+" in the path (a
    // probe put into a REST path with "+" for its spaces); a later round
    // decodes the escape of a control byte too ("%250b", a vertical tab, is
    // white space to a database); and a comment between two word characters
    // is dropped ("un/**/ion" reads "union", as a filter that strips comments
    // passes it).
    kLoose,
  };
  explicit RequestNormaliser(Reading reading = Reading::kServer) : reading_(reading) {}
  // The decoded form of request; valid until the next call on this object
  // and while request lives (a request with nothing to change is returned
  // as it is).
  // One object per thread: it keeps its buffers between calls.
  std::string_view Normalise(std::string_view request);
  // Whether the last request used an encoding that browsers and ordinary
  // clients never produce: a second round of percent-decoding that yields
  // punctuation, "%u", overlong or fullwidth forms, HTML references other
  // than "&amp;", backslashes or SQL comments.
  bool Evasive() const { return evasive_; }
  // Whether the loose reading of the last request may differ from this one:
  // it held a backslash (as written or decoded), an escaped "+", a "+" in
  // the path, the escape of a control byte that a later round left as
  // written, or a comment inside a word.
  bool LooseReadingDiffers() const { return looseDiffers_; }
  // AlphabetOf the last decoded form, found on the way.
  TextAlphabet Alphabet() const { return alphabet_; }

 private:
  std::string a_, b_, c_;
  Reading reading_;
  bool evasive_ = false;
  bool looseDiffers_ = false;
  TextAlphabet alphabet_ = TextAlphabet::kPlain;
};

// The same as a new string (for tests and set building; not for the hot path).
std::string NormaliseRequest(std::string_view request);

}  // namespace tervane
