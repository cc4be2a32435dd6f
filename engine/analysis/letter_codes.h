#pragma once
// The 29-letter alphabet of the letter fields and the value codes of choice
// labels.

namespace zembrik::engine {

// "ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ"
extern const char* const kLetterAlphabet;
constexpr int kLetterCount = 29;

// Value code of a choice's label for its choice type (index into the
// readers' code tables).
int choiceValueCode(const char* label, int choiceType);
// Writes the letter at `index` (UTF-8 and NUL; at most 3 bytes) into `dst`
// and returns its byte length; outside 0..28 writes nothing and returns 1.
int alphabetLetterAt(char* dst, int index);

} // namespace zembrik::engine
