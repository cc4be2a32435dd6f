/*
 * Text becomes little-endian byte pairs, is XORed with a keystream and comes out as Base64;
 * decryption undoes the Base64, runs the same XOR and joins the pairs again. The permutation s_ is
 * the one state behind this: keying sets it and each pass over a non-empty value reshuffles it, so
 * a reader needs the same key and the same sequence of values as the writer. The hash and Base64
 * helpers keep no state.
 */
#include "model/field_cipher.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <utility>

namespace zembrik {

namespace {

std::vector<std::uint8_t> Utf16LeBytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Mask and shift put the low byte first whatever the host's byte order: 0x0130 becomes 30
        // 01.
        bytes[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    return bytes;
}

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::array<std::uint8_t, 20> Sha1OfUtf16Le(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes = Utf16LeBytes(text);
    std::array<std::uint8_t, 20> digest{};
    SHA1(bytes.data(), bytes.size(), digest.data());
    return digest;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes)
{
    // Three bytes make four characters, rounded up, so 4 bytes give 8. The NUL that
    // EVP_EncodeBlock adds falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty()) return out;
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0) return std::nullopt;
    // EVP_DecodeBlock turns padding into zero bytes and counts them, so the padding is taken off
    // its result: "QQ==" gives 3 - 2 = 1 byte. An "=" anywhere else fails the character check.
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (!IsBase64Char(text[i])) return std::nullopt;
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    if (text.empty()) return out;
    int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

void FieldCipher::keyWithBytes(std::span<const std::uint8_t> key)
{
    for (int i = 0; i < 256; ++i) s_[i] = static_cast<std::uint8_t>(i);
    if (key.empty()) return;
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // The sum wraps modulo 256, and a short key repeats: with a 20-byte digest, i = 20 takes
        // byte 0 again.
        j = static_cast<std::uint8_t>(j + s_[i] + key[i % key.size()]);
        std::swap(s_[i], s_[j]);
    }
}

void FieldCipher::keyWithText(std::u16string_view keyText)
{
    std::array<std::uint8_t, 20> digest = Sha1OfUtf16Le(keyText);
    keyWithBytes(digest);
}

void FieldCipher::apply(std::span<std::uint8_t> data)
{
    std::uint8_t i = 0;
    std::uint8_t j = 0;
    for (std::uint8_t& b : data) {
        i = static_cast<std::uint8_t>(i + 1);
        j = static_cast<std::uint8_t>(j + s_[i]);
        std::swap(s_[i], s_[j]);
        b ^= s_[static_cast<std::uint8_t>(s_[i] + s_[j])];
    }
}

std::string FieldCipher::encryptString(std::u16string_view plain)
{
    std::vector<std::uint8_t> bytes = Utf16LeBytes(plain);
    apply(bytes);
    return Base64Encode(bytes);
}

std::optional<std::u16string> FieldCipher::decryptString(std::string_view cipherText)
{
    std::optional<std::vector<std::uint8_t>> bytes = Base64Decode(cipherText);
    // Both checks must stand before apply, which would move the permutation on even for a value
    // that is then refused.
    if (!bytes || bytes->size() % 2 != 0) return std::nullopt;
    apply(*bytes);
    std::u16string text(bytes->size() / 2, u'\0');
    for (std::size_t k = 0; k < text.size(); ++k)
        text[k] = static_cast<char16_t>((*bytes)[2 * k] | ((*bytes)[2 * k + 1] << 8));
    return text;
}

} // namespace zembrik
