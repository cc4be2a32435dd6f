#pragma once
// Users' passwords are kept only as a salted PBKDF2-HMAC-SHA256 hash, in the
// text form "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64 salt of 16
// bytes and hash of 32 bytes), so the user store's slot never holds a
// reversible password.

#include <string>
#include <string_view>

namespace zembrik {

inline constexpr int kDefaultPasswordIterations = 600000;

// A fresh random salt every call; empty when the system has no randomness.
std::u16string HashPassword(std::u16string_view password, int iterations = kDefaultPasswordIterations);

// True when `stored` holds a hash of our form.
bool IsPasswordHash(std::u16string_view stored);

// Compares in constant time. A stored value that is not a hash is a clear
// password from an older file and is compared as it stands; an empty stored
// value never matches.
bool VerifyPassword(std::u16string_view typed, std::u16string_view stored);

} // namespace zembrik
