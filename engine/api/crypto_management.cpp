/*
 * Encrypts texts and byte buffers to Base64 and back with one key and initialisation vector. The
 * settings start from built-in defaults, and a settings file can replace each value separately.
 * The text methods are thin layers over the buffer methods, which pad, run the cipher and convert
 * to or from Base64.
 */
#include "crypto_management.h"

#include "base64.h"

#include "analysis/engine_log.h"
#include "analysis/xml_values.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace zembrik::engine {

CipherSettings CipherSettings::defaults() { return {"Qm4TxLr7Hc2WpVb9Ks1NdYe6Uf3Jg5A+", "Tb5wHq2LmXc7RdKe"}; }

CipherSettings CipherSettings::load(const std::string& path, FileResult* result)
{
    CipherSettings settings = defaults();
    if (result) *result = FileResult{true, path, 0, {}};
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return settings;

    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        FileResult failed = xmlLoadFailure(path, doc);
        logResult(failed);
        if (result) *result = failed;
        return settings;
    }
    // An absent element keeps the default without a message; an empty one or one of the wrong byte
    // length is logged and keeps it too.
    auto take = [&](const char* name, size_t size, std::string& into) {
        const tinyxml2::XMLElement* e = doc.RootElement()->FirstChildElement(name);
        if (!e) return;
        const char* text = e->GetText();
        if (text && std::strlen(text) == size) {
            into = text;
        } else {
            FileResult bad = FileResult::failure(path, e->GetLineNum(),
                                                 std::string(name) + " must be " + std::to_string(size) +
                                                     " bytes; the default is used");
            logResult(bad);
            // Only the first fault is kept for the caller: with both values bad, `result` names
            // Key and the one for IV is just logged.
            if (result && *result) *result = bad;
        }
    };
    take("Key", 32, settings.key);
    take("IV", 16, settings.iv);
    return settings;
}

// keyBytes is copied from the member `key`, so `key` must stay declared before it in the class.
CryptoManagement::CryptoManagement(CipherSettings settings)
    : aes(std::make_unique<AesCipher>(2)), key(std::move(settings.key)), iv(std::move(settings.iv)),
      keyBytes(key.begin(), key.end())
{}

namespace {
ByteView view(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }
} // namespace

std::string CryptoManagementCBC::encryptBuffer(const std::uint8_t* bytes, size_t count) const
{
    // Rounds up to whole blocks: with AES's 16-byte blocks, 20 bytes become 32, 16 stay 16 and 0
    // stay 0.
    const size_t padded = (count + AesCipher::blockSize - 1) / AesCipher::blockSize * AesCipher::blockSize;
    Bytes plain(padded, padByte);
    if (count) std::memcpy(plain.data(), bytes, count);
    const Bytes cipher = aes->encryptCbc(plain, keyBytes, view(iv));
    return Base64::base64Encode(cipher);
}

std::string CryptoManagementCBC::encryptText(std::string_view text) const
{
    return encryptBuffer(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The result keeps its zero padding, since the cipher text does not carry the original length.
Bytes CryptoManagementCBC::decryptBuffer(std::string_view cipherText) const
{
    const Bytes cipher = Base64::base64Decode(cipherText);
    return aes->decryptCbc(cipher, keyBytes, view(iv));
}

std::string CryptoManagementCBC::decryptText(std::string_view cipherText) const
{
    const Bytes plain = decryptBuffer(cipherText);
    // Cuts at the first zero byte, which drops the padding; a text that filled its last block has
    // none and is returned whole.
    const auto end = std::find(plain.begin(), plain.end(), std::uint8_t{0});
    return std::string(plain.begin(), end);
}

} // namespace zembrik::engine
