#include "common/result_record_name.h"

#include <cstdio>

namespace zembrik {

namespace {

constexpr std::string_view kTail = ".txt";
constexpr std::size_t kStampDigits = 14;
// A record restarted within one second takes the next serial; far fewer
// than a billion fit in a second.
constexpr std::size_t kSerialDigits = 9;

bool Digits(std::string_view text)
{
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string ResultRecordFileName(std::string_view head, const std::tm& t, int serial)
{
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    std::string name(head);
    name += stamp;
    if (serial > 1) {
        name += '_';
        name += std::to_string(serial);
    }
    name += kTail;
    return name;
}

bool IsResultRecordFileName(std::string_view name)
{
    if (!name.starts_with(kResultRecordHead) || !name.ends_with(kTail)) return false;
    name.remove_prefix(kResultRecordHead.size());
    name.remove_suffix(kTail.size());
    if (name.empty() || name.front() != '_') return false;
    name.remove_prefix(1);
    if (name.size() < kStampDigits || !Digits(name.substr(0, kStampDigits))) return false;
    name.remove_prefix(kStampDigits);
    if (name.empty()) return true;
    // A serial as the names give it: 2 and up, without leading zeros.
    const std::string_view serial = name.substr(1);
    return name.front() == '_' && serial.size() <= kSerialDigits && Digits(serial) && serial.front() != '0' &&
           serial != "1";
}

} // namespace zembrik
