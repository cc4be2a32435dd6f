#pragma once
// The desktop keyring (Secret Service, KWallet ...) through qtkeychain. Never
// falls back to a plain-text file; a keyring that does not answer within the
// wait counts as none.

#include "model/secret_store.h"

#include <QString>

namespace zembrik {

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Zembrik"), int waitMs = 5000);

    SecretRead read(std::u16string_view account) override;
    SecretStatus write(std::u16string_view account, std::u16string_view secret) override;
    SecretStatus remove(std::u16string_view account) override;

private:
    QString service_;
    int waitMs_;
};

} // namespace zembrik
