#pragma once
// Locale-independent number text. Qt sets the process locale from the user's,
// and printf-style formatting would then write "12,34" under a Turkish locale;
// every file, service text and export goes through these instead.

#include <cstdint>
#include <string>
#include <string_view>

namespace zembrik {

std::string FormatInt(std::int64_t value);           // "%d"
std::string FormatUnsigned(std::uint64_t value);     // "%u"
std::string FormatFixed(double value, int decimals); // "%1.<decimals>f"
std::u16string FormatIntU(std::int64_t value);
std::u16string FormatFixedU(double value, int decimals);

// Lenient reads in the manner of atoi/atof: leading blanks and a sign are
// allowed, reading stops at the first character that cannot continue the
// number, no digits gives 0. Integers out of range saturate.
int ParseIntLenient(std::string_view text);
std::int64_t ParseInt64Lenient(std::string_view text);
double ParseDoubleLenient(std::string_view text);
int ParseIntLenient(std::u16string_view text);
double ParseDoubleLenient(std::u16string_view text);

// Strict reads: the whole text (blanks around it allowed) must be the number.
bool ParseIntStrict(std::string_view text, std::int64_t& value);
bool ParseUnsignedStrict(std::string_view text, std::uint64_t& value);
bool ParseDoubleStrict(std::string_view text, double& value);

} // namespace zembrik
