/*
 * Turns a password into a text that holds everything needed to check it again, and checks typed
 * passwords against stored ones. HashPassword writes the prefix, iteration count, salt and hash,
 * parted by '$'; Parse splits that text again; VerifyPassword repeats Derive with the parsed salt
 * and count and compares the bytes. A stored value that Parse does not accept is compared as clear
 * text.
 */
#include "model/password_hash.h"

#include "model/field_cipher.h"
#include "model/number_text.h"
#include "model/utf.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <vector>

namespace zembrik {

namespace {

constexpr std::string_view kPrefix = "pbkdf2-sha256$";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// Bounds what an altered file can make a login cost.
constexpr std::int64_t kMaxIterations = 10'000'000;

bool Derive(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
            std::array<std::uint8_t, kHashBytes>& out)
{
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                             out.data()) == 1;
}

struct Parsed {
    int iterations = 0;
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> hash;
};

std::optional<Parsed> Parse(std::string_view text)
{
    if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    text.remove_prefix(kPrefix.size());
    // Once the prefix is off, "1000$salt$hash" has its first '$' at 4, so the count is the first
    // four characters. Base64 has no '$', so the separators cannot be mistaken for data.
    std::size_t a = text.find('$');
    if (a == std::string_view::npos) return std::nullopt;
    std::size_t b = text.find('$', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    std::int64_t iterations = 0;
    // The range is checked on the 64-bit value, before the cast to int below.
    if (!ParseIntStrict(text.substr(0, a), iterations) || iterations < 1 || iterations > kMaxIterations)
        return std::nullopt;
    auto salt = Base64Decode(text.substr(a + 1, b - a - 1));
    auto hash = Base64Decode(text.substr(b + 1));
    // The hash must be kHashBytes long because VerifyPassword reads that many bytes from it; the
    // salt may have any length but zero.
    if (!salt || !hash || salt->empty() || hash->size() != kHashBytes) return std::nullopt;
    return Parsed{static_cast<int>(iterations), std::move(*salt), std::move(*hash)};
}

} // namespace

// A fresh random salt makes two hashes of the same password differ. An empty result means that the
// random source or the derivation failed.
std::u16string HashPassword(std::u16string_view password, int iterations)
{
    if (iterations < 1) iterations = 1;
    std::array<std::uint8_t, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
    std::array<std::uint8_t, kHashBytes> hash{};
    if (!Derive(Utf16ToUtf8(password), salt, iterations, hash)) return {};
    std::string text(kPrefix);
    text += FormatInt(iterations);
    text += '$';
    text += Base64Encode(salt);
    text += '$';
    text += Base64Encode(hash);
    return Utf8ToUtf16(text);
}

bool IsPasswordHash(std::u16string_view stored) { return Parse(Utf16ToUtf8(stored)).has_value(); }

bool VerifyPassword(std::u16string_view typed, std::u16string_view stored)
{
    // An empty stored value matches nothing, not even an empty typed password.
    if (stored.empty()) return false;
    const std::string typedUtf8 = Utf16ToUtf8(typed);
    if (std::optional<Parsed> p = Parse(Utf16ToUtf8(stored))) {
        std::array<std::uint8_t, kHashBytes> hash{};
        if (!Derive(typedUtf8, p->salt, p->iterations, hash)) return false;
        return CRYPTO_memcmp(hash.data(), p->hash.data(), kHashBytes) == 0;
    }
    // A clear value: compare digests, so the time does not follow the text.
    const std::string storedUtf8 = Utf16ToUtf8(stored);
    std::array<std::uint8_t, SHA256_DIGEST_LENGTH> a{}, b{};
    SHA256(reinterpret_cast<const unsigned char*>(typedUtf8.data()), typedUtf8.size(), a.data());
    SHA256(reinterpret_cast<const unsigned char*>(storedUtf8.data()), storedUtf8.size(), b.data());
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace zembrik
