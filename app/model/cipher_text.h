#pragma once
// The program's side of the service cipher: UTF-16 texts in, the engine's
// cipher text form out, and back. Safe to call from several threads.

#include <string>
#include <string_view>

namespace zembrik {

// The cipher text of the whole text's UTF-8 bytes; empty when the engine
// cannot encipher.
std::string EncryptText(std::u16string_view plain);

// The deciphered text; empty when the cipher text is not valid.
std::u16string DecryptText(std::string_view cipherText);

} // namespace zembrik
