#pragma once
// The service's string cipher: AES-256-CBC, zero padding to whole blocks,
// and the Base64 text form of base64.h.

#include "aes_cipher.h"

#include "analysis/engine_log.h"

#include <memory>
#include <string>
#include <string_view>

namespace zembrik::engine {

// Key and initialisation vector shared with the web service. The defaults
// can be replaced from db/ServiceCipher.xml; the values are never logged.
struct CipherSettings {
    std::string key; // 32 bytes
    std::string iv;  // 16 bytes

    static CipherSettings defaults();
    // Reads <ServiceCipher><Key/><IV/></ServiceCipher>; a missing file gives
    // the defaults (ok), an unusable file or value is logged (without the
    // value), replaced by its default and is the fault in `result`.
    static CipherSettings load(const std::string& path, FileResult* result = nullptr);
};

class CryptoManagement {
public:
    explicit CryptoManagement(CipherSettings settings);
    virtual ~CryptoManagement() = default;

    virtual std::string encryptText(std::string_view text) const = 0;
    virtual std::string decryptText(std::string_view cipherText) const = 0;
    virtual std::string encryptBuffer(const std::uint8_t* bytes, size_t count) const = 0;
    virtual Bytes decryptBuffer(std::string_view cipherText) const = 0;

protected:
    std::unique_ptr<AesCipher> aes;
    std::string key;
    std::string iv;
    Bytes keyBytes;
    std::uint8_t padByte = 0;
};

class CryptoManagementCBC final : public CryptoManagement {
public:
    using CryptoManagement::CryptoManagement;

    std::string encryptText(std::string_view text) const override;
    std::string decryptText(std::string_view cipherText) const override;
    std::string encryptBuffer(const std::uint8_t* bytes, size_t count) const override;
    Bytes decryptBuffer(std::string_view cipherText) const override;
};

} // namespace zembrik::engine
