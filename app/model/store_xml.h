#pragma once
// Small pieces shared by the readers of the small XML stores.

#include "model/field_cipher.h"

#include <tinyxml2.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zembrik {

// A value or document a store reader cannot take; the message names the
// element and its line (never a deciphered value).
class StoreReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and parses the whole file; throws StoreReadError.
void LoadStoreDocument(tinyxml2::XMLDocument& doc, const std::filesystem::path& path);

// The element's text when it holds nothing but text, else the empty text.
std::string_view StoreValue(const tinyxml2::XMLElement* e);

[[noreturn]] void StoreFail(const tinyxml2::XMLElement* e, std::string_view what);

// The whole text as a decimal int (blanks around it allowed); throws.
int StoreInt(const tinyxml2::XMLElement* e, std::string_view text);
int StoreInt(const tinyxml2::XMLElement* e);

// Deciphers the element's value as the next value of the key stream; an
// empty element is the empty text and takes no key stream. Throws when the
// value does not decipher.
std::u16string StoreDecipher(FieldCipher& cipher, const tinyxml2::XMLElement* e);
int StoreDecipherInt(FieldCipher& cipher, const tinyxml2::XMLElement* e);

} // namespace zembrik
