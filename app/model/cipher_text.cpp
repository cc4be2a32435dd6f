#include "cipher_text.h"

#include "utf.h"

#include <zembrik/zembrik_web_engine.h>

#include <vector>

namespace zembrik {

namespace {
// Holds the engine's cipher for the length of one call.
struct CipherHold {
    CipherHold() { initialize_cipher_handle(); }
    ~CipherHold() { release_cipher_handle(); }
    CipherHold(const CipherHold&) = delete;
    CipherHold& operator=(const CipherHold&) = delete;
};
} // namespace

std::string EncryptText(std::u16string_view plain)
{
    const std::string bytes = Utf16ToUtf8(plain);
    // Padded to whole 16-byte blocks, then four characters per three bytes.
    const size_t padded = (bytes.size() + 15) / 16 * 16;
    std::vector<char> out((padded + 2) / 3 * 4 + 1, '\0');
    CipherHold hold;
    encryptString(bytes.c_str(), out.data(), out.size());
    return std::string(out.data());
}

std::u16string DecryptText(std::string_view cipherText)
{
    const std::string in(cipherText);
    std::vector<char> out(in.size() + 1, '\0');
    CipherHold hold;
    decryptString(in.c_str(), out.data(), out.size());
    return Utf8ToUtf16(out.data());
}

} // namespace zembrik
