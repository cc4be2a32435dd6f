#pragma once
// The cached users' rights, login period and password hash carry an
// HMAC-SHA256 under a key made at the first run and kept in the system
// keyring. The store's cipher key is the same on every installation, so
// without the seal anyone with the program could give a cached user more
// rights, or another user's password, for the offline login.

#include "model/roster_records.h"
#include "model/secret_store.h"

#include <string>
#include <string_view>

namespace zembrik {

// The keyring's seal key, made and stored there when it has none yet; empty
// when no keyring answers. A keyring of its own: the remembered passwords'
// keyring names its entries after the users.
std::string LoadUserRightsKey(SecretStore* keyring);

// The key of this run: the user store seals and checks with it, and the
// offline login refuses a cached user it does not verify. Empty: nothing is
// sealed or checked.
void SetUserRightsKey(std::string key);
const std::string& UserRightsKey();

// Hex HMAC-SHA256 of what the offline login trusts in the record; empty for
// an empty key.
std::string UserRightsSeal(const User& user, std::string_view key);
bool UserRightsSealFits(const User& user, std::string_view key, std::string_view seal);

} // namespace zembrik
