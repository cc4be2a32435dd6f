#pragma once
// The field cipher of the database file and the small stores: RC4 keyed by
// the SHA-1 of the key text's UTF-16LE bytes; each value's UTF-16LE bytes go
// through one RC4 output pass whose two indices restart at 0 while the
// permutation carries over from the value before; the result is standard
// Base64. Writers and readers therefore handle values strictly in order.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

class FieldCipher {
public:
    FieldCipher() = default;
    explicit FieldCipher(std::u16string_view keyText) { keyWithText(keyText); }

    // Discards any earlier state.
    void keyWithText(std::u16string_view keyText);
    void keyWithBytes(std::span<const std::uint8_t> key);

    // One output pass over `data` in place, indices from 0.
    void apply(std::span<std::uint8_t> data);

    // Callers never pass the empty text (it would leave the state alone).
    std::string encryptString(std::u16string_view plain);
    // Empty when the text is not Base64 or not whole UTF-16 code units; the
    // state then stays as it was.
    std::optional<std::u16string> decryptString(std::string_view cipherText);

    // The whole state, for rolling back a half-written part.
    std::array<std::uint8_t, 256> state() const { return s_; }
    void restore(const std::array<std::uint8_t, 256>& state) { s_ = state; }

private:
    std::array<std::uint8_t, 256> s_{};
};

std::array<std::uint8_t, 20> Sha1OfUtf16Le(std::u16string_view text);
std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Strict standard Base64 ("=" padding, no blanks); empty optional otherwise.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

} // namespace zembrik
