// Cipher texts from the web service: decryptString of the engine's C
// interface and the Base64 under it. The run works in its scratch folder,
// where the failure logs of the exports are thrown away.

#include "fuzz_support.h"

#include "api/base64.h"
#include "api/crypto_management.h"
#include "zembrik/zembrik_web_engine.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zembrik;
using namespace zembrik::engine;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::WorkInScratchFolder();
    initialize_cipher_handle();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(fuzz::AsText(data, size));

    // Base64: what decodes, encodes to a text that decodes to the same bytes.
    try {
        const std::vector<std::uint8_t> bytes = Base64::base64Decode(text);
        const std::string again = Base64::base64Encode(bytes);
        fuzz::Check(Base64::base64Decode(again) == bytes, "base64 round trip");
    } catch (const std::runtime_error&) {}

    // The export, into buffers of every interesting size: a short one must
    // stay untouched, never be overrun.
    const char* in = text.c_str(); // up to the first NUL, as a C caller passes it
    for (std::size_t outSize : {std::size_t{1}, std::size_t{17}, text.size() + 1}) {
        std::vector<char> out(outSize + 1, 'x');
        out[outSize] = '#';
        decryptString(in, out.data(), outSize);
        fuzz::Check(out[outSize] == '#', "decryptString stays inside its buffer");
        fuzz::Check(out[0] == 'x' || std::memchr(out.data(), '\0', outSize) != nullptr,
                    "decryptString terminates what it writes");
    }

    // What the cipher writes, it reads back.
    const std::string plain(in);
    const CryptoManagementCBC cipher(CipherSettings::defaults());
    fuzz::Check(cipher.decryptText(cipher.encryptText(plain)) == plain, "cipher round trip");
    return 0;
}
