// Enciphered values of the database file and the small stores, and the
// program's side of the service cipher.

#include "fuzz_support.h"

#include "model/cipher_text.h"
#include "model/field_cipher.h"
#include "model/store_secrets.h"

#include <cstdint>
#include <string>

using namespace zembrik;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::WorkInScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::AsText(data, size);

    // Base64 that decodes is read back from its own encoding.
    if (const auto bytes = Base64Decode(text)) {
        const auto again = Base64Decode(Base64Encode(*bytes));
        fuzz::Check(again && *again == *bytes, "Base64 round trip");
    }

    // A value that deciphers is enciphered, on a fresh state, into a text
    // that deciphers to the same value.
    const std::u16string key = DefaultStoreSecrets().databaseKeyText();
    FieldCipher reader(key);
    if (const auto plain = reader.decryptString(text); plain && !plain->empty()) {
        FieldCipher writer(key);
        FieldCipher rereader(key);
        fuzz::Check(rereader.decryptString(writer.encryptString(*plain)) == plain, "field cipher round trip");
    }

    DecryptText(text);
    return 0;
}
