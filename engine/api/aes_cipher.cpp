/*
 * Runs AES through OpenSSL's EVP interface. The constructor fixes the key size, and the six public
 * ciphers differ only in the mode and direction they hand to run(), which checks the input, picks
 * the EVP cipher and processes the data in slices. A call changes nothing in the object, so one
 * AesCipher serves any number of keys.
 */
#include "aes_cipher.h"

#include "analysis/engine_log.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace zembrik::engine {

AesCipher::AesCipher(int keySizeSelector)
{
    // Nk counts the key in 32-bit words, so keyBytes() gives 16, 24 or 32.
    switch (keySizeSelector) {
    case 0:
        Nk = 4;
        Nr = 10;
        break;
    case 1:
        Nk = 6;
        Nr = 12;
        break;
    case 2:
        Nk = 8;
        Nr = 14;
        break;
    default:
        throw std::invalid_argument("AES key-size selector must be 0, 1 or 2");
    }
}

Bytes AesCipher::encryptEcb(ByteView d, ByteView k) const { return run(Mode::Ecb, true, d, k, {}); }
Bytes AesCipher::decryptEcb(ByteView d, ByteView k) const { return run(Mode::Ecb, false, d, k, {}); }
Bytes AesCipher::encryptCbc(ByteView d, ByteView k, ByteView iv) const { return run(Mode::Cbc, true, d, k, iv); }
Bytes AesCipher::decryptCbc(ByteView d, ByteView k, ByteView iv) const { return run(Mode::Cbc, false, d, k, iv); }
Bytes AesCipher::encryptCfb(ByteView d, ByteView k, ByteView iv) const { return run(Mode::Cfb, true, d, k, iv); }
Bytes AesCipher::decryptCfb(ByteView d, ByteView k, ByteView iv) const { return run(Mode::Cfb, false, d, k, iv); }

// The bytes 0x0f 0xa0 become "0f a0 ", three characters a byte, which is what the reserve counts
// on.
void AesCipher::printHexVector(ByteView bytes)
{
    // A library keeps standard output to its program: the dump is a message.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
        text += ' ';
    }
    logLine(text);
}

namespace {
// The row comes from the key size: 128 gives 0, 192 gives 1, 256 gives 2. The column is the
// numeric value of Mode, so the order of that enum and of the columns must change together.
const EVP_CIPHER* cipherFor(int keyBits, int mode)
{
    static const EVP_CIPHER* (*const table[3][3])() = {
        {EVP_aes_128_ecb, EVP_aes_128_cbc, EVP_aes_128_cfb128},
        {EVP_aes_192_ecb, EVP_aes_192_cbc, EVP_aes_192_cfb128},
        {EVP_aes_256_ecb, EVP_aes_256_cbc, EVP_aes_256_cfb128},
    };
    return table[(keyBits - 128) / 64][mode]();
}

// Lets the unique_ptr release the context on every way out of run(), the throws included.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
} // namespace

Bytes AesCipher::run(Mode mode, bool encrypt, ByteView data, ByteView key, ByteView iv) const
{
    // CFB is held to whole blocks as well, although the mode itself could take any length.
    if (data.size() % blockSize != 0)
        throw std::length_error("Plaintext length must be divisible by " + std::to_string(blockSize));
    // A longer key is accepted; OpenSSL reads just the first keyBytes() bytes of it.
    if (key.size() < static_cast<size_t>(keyBytes())) throw std::invalid_argument("AES key too short");
    if (mode != Mode::Ecb && iv.size() < static_cast<size_t>(blockSize))
        throw std::invalid_argument("AES initialisation vector too short");

    Bytes out(data.size());
    // Comes after the checks, so a short key or IV is reported even for empty data.
    if (data.empty()) return out;

    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::bad_alloc();
    const EVP_CIPHER* cipher = cipherFor(32 * Nk, static_cast<int>(mode));
    const unsigned char* ivp = mode == Mode::Ecb ? nullptr : iv.data();
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), ivp, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("AES initialisation failed");
    // EVP pads by default. Encrypting 16 bytes would then yield 32 and run past `out`, which is
    // exactly as long as the input.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);

    int written = 0;
    size_t total = 0;
    // EVP lengths are int; feed large inputs in slices that keep block alignment.
    constexpr size_t slice = size_t{1} << 30;
    // The context carries the chaining from one slice to the next, so the result equals that of a
    // single pass.
    for (size_t offset = 0; offset < data.size(); offset += slice) {
        const int n = static_cast<int>(std::min(slice, data.size() - offset));
        if (EVP_CipherUpdate(ctx.get(), out.data() + total, &written, data.data() + offset, n) != 1)
            throw std::runtime_error("AES failed");
        total += written;
    }
    // With padding off and whole blocks there is nothing left to write, so pointing at the end of
    // `out` is fine.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + total, &written) != 1) throw std::runtime_error("AES failed");
    return out;
}

} // namespace zembrik::engine
