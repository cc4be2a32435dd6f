#pragma once
// UTF-8 <-> UTF-16 conversion. Invalid input becomes U+FFFD; nothing throws.

#include <string>
#include <string_view>

namespace zembrik {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace zembrik
