#pragma once
// Locale-independent number text. Qt sets the process locale from the user's,
// and printf-style formatting would then write "12,34" under a Turkish locale;
// every file, service text and export goes through these instead.

#include <cstdint>
#include <string>
#include <string_view>

namespace zembrik {

std::string formatInt(std::int64_t value);           // "%d"
std::string formatUnsigned(std::uint64_t value);     // "%u"
std::string formatFixed(double value, int decimals); // "%1.<decimals>f"
std::u16string formatIntU(std::int64_t value);
std::u16string formatFixedU(double value, int decimals);

// Lenient reads in the manner of atoi/atof: leading blanks and a sign are
// allowed, reading stops at the first character that cannot continue the
// number, no digits gives 0. Integers out of range saturate.
int parseIntLenient(std::string_view text);
std::int64_t parseInt64Lenient(std::string_view text);
double parseDoubleLenient(std::string_view text);
int parseIntLenient(std::u16string_view text);
double parseDoubleLenient(std::u16string_view text);

// Strict reads: the whole text (blanks around it allowed) must be the number.
bool parseIntStrict(std::string_view text, std::int64_t& value);
bool parseUnsignedStrict(std::string_view text, std::uint64_t& value);
bool parseDoubleStrict(std::string_view text, double& value);

} // namespace zembrik
