#pragma once
// Where a remembered password goes: the desktop keyring, behind this face so
// that the model stays free of Qt and tests use a fake. There is no
// plain-text fallback: without a keyring the password is not kept.

#include <string>
#include <string_view>

namespace zembrik {

enum class SecretStatus {
    Ok,
    NotFound,
    // No keyring answered (none installed, locked, or no answer in time).
    Unavailable,
    Failed,
};

struct SecretRead {
    SecretStatus status = SecretStatus::Unavailable;
    std::u16string secret;
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual SecretRead read(std::u16string_view account) = 0;
    virtual SecretStatus write(std::u16string_view account, std::u16string_view secret) = 0;
    virtual SecretStatus remove(std::u16string_view account) = 0;
};

} // namespace zembrik
