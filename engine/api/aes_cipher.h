#pragma once
// AES (FIPS-197) in ECB, CBC and CFB-128 over whole 16-byte blocks, on
// OpenSSL. No padding and no key state: every call takes the key afresh.

#include <cstdint>
#include <span>
#include <vector>

namespace zembrik::engine {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

class AesCipher {
public:
    static constexpr int blockSize = 16;

    // Key-size selector: 0 = AES-128, 1 = AES-192, 2 = AES-256.
    explicit AesCipher(int keySizeSelector);

    int keyBytes() const { return 4 * Nk; }
    int rounds() const { return Nr; }

    // Each throws std::length_error when the data is not whole blocks and
    // std::invalid_argument when the key or IV is too short.
    Bytes encryptEcb(ByteView data, ByteView key) const;
    Bytes decryptEcb(ByteView data, ByteView key) const;
    Bytes encryptCbc(ByteView data, ByteView key, ByteView iv) const;
    Bytes decryptCbc(ByteView data, ByteView key, ByteView iv) const;
    Bytes encryptCfb(ByteView data, ByteView key, ByteView iv) const;
    Bytes decryptCfb(ByteView data, ByteView key, ByteView iv) const;

    // Logs the bytes as lower-case hexadecimal pairs, each followed by a blank.
    static void printHexVector(ByteView bytes);

private:
    enum class Mode { Ecb, Cbc, Cfb };
    Bytes run(Mode mode, bool encrypt, ByteView data, ByteView key, ByteView iv) const;

    int Nk = 0;
    int Nr = 0;
};

} // namespace zembrik::engine
