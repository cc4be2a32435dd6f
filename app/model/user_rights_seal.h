#pragma once
// The cached users' rights, login period and password hash carry an
// HMAC-SHA256 under a key made at the first run and kept in the system
// keyring; the seal covers the grade a teacher is limited to as well. The store's cipher key is the same on every
// installation, so without the seal anyone with the program could give a cached user more rights, or another user's
// password, for the offline login.

#include "model/roster_records.h"
#include "model/secret_store.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zembrik {

// The keyring's seal key, made and stored there when it has none yet; empty
// when no keyring answers. A keyring of its own: the remembered passwords'
// keyring names its entries after the users.
std::string LoadUserRightsKey(SecretStore* keyring);

// The key of this run and the keyring it came from: the user store seals and
// checks with it, and the offline login refuses a cached user it does not
// verify. Empty: nothing is sealed, and a record that carries a seal cannot
// be verified, so the offline login refuses it; one without a seal is
// trusted as before.
void SetUserRightsKey(std::string key, SecretStore* keyring = nullptr);
const std::string& UserRightsKey();

// Whether the Users.xml at this path was sealed under this installation's
// key before (the keyring remembers it). There a record without a seal lost
// it or was added by hand, and is not trusted. A store never sealed here,
// such as a fresh demo folder's, has its records taken as they are and
// sealed at its next save. Without a keyring to ask: sealed before.
bool UsersStoreWasSealed(const std::filesystem::path& file);
void NoteUsersStoreSealed(const std::filesystem::path& file);

// Whether the next save of the store seals the record anew under this run's
// key. Only then may a sealed record's sealed fields change: the old seal
// would no longer fit them, and the offline login would refuse the user.
bool UserSealRenewedAtSave(const User& user);

// Hex HMAC-SHA256 of what the offline login trusts in the record; empty for
// an empty key.
std::string UserRightsSeal(const User& user, std::string_view key);
bool UserRightsSealFits(const User& user, std::string_view key, std::string_view seal);

} // namespace zembrik
