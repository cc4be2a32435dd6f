#pragma once
// Base64 in the service's text form: index 62 is "-" (decoding accepts "+"
// too), index 63 is "/", "=" padding, no line breaks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik::engine::Base64 {

std::string base64Encode(std::span<const std::uint8_t> bytes);

// Throws std::runtime_error "Invalid base64 length!", "Invalid padding in
// base64!" or "Invalid character in base64!".
std::vector<std::uint8_t> base64Decode(std::string_view text);

} // namespace zembrik::engine::Base64
