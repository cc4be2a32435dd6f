#pragma once
// Small text helpers over UTF-16 texts. Case mapping is locale-independent.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

// Names from the web service: leading non-letters dropped, trimmed,
// lower-cased, then each word capitalised (a blank or dot among the last
// three characters starts no capital). Texts of one character or fewer after
// dropping come back unchanged.
std::u16string CapitalizeName(std::u16string_view text);

// Names from the student import and the login's rosters: split at the first
// blank (else the first dot) into two parts, each word capitalised on its
// first character, with the Turkish i rules ("İBRAHİM IŞIK" -> "İbrahim
// Işık", "AYŞE NUR" -> "Ayşe Nur").
std::u16string CapitalizeNameParts(std::u16string_view text);

// "[12] Merkez Okulu" -> "Merkez Okulu"; the text itself without a "]".
std::u16string StripBracketPrefix(std::u16string_view text);

// The text without the blanks and control characters at either end.
std::u16string Trimmed(std::u16string_view text);

// The digits 0-9 of the text, in order.
std::u16string DigitsOnly(std::u16string_view text);

// Appends the pieces between single-character separators; consecutive
// separators give empty pieces and the empty text gives one empty piece.
void SplitToStringList(std::u16string_view text, std::u16string_view separator, std::vector<std::u16string>& pieces);

// Seconds since 1970 (UTC) as local calendar time, to the second.
std::tm TimeToDateTime(std::int32_t timeStamp);

char16_t ToLowerInvariant(char16_t c);
char16_t ToUpperInvariant(char16_t c);
// The Turkish pairs i/İ and ı/I; every other letter as the invariant mapping.
char16_t ToLowerTurkish(char16_t c);
char16_t ToUpperTurkish(char16_t c);
// Every letter by ToUpperTurkish ("9-i" -> "9-İ", "9-ı" -> "9-I").
std::u16string UpperTurkish(std::u16string_view text);
bool IsLetter(char16_t c);

} // namespace zembrik
