#pragma once
// Users.xml: the users who have logged in, so that a known user can log in
// while the web service cannot be reached. Ids, rights, login times and the
// password hash are enciphered with the store pass phrase, one key stream
// for the whole file in document order.

#include "model/list_registry.h"
#include "model/password_hash.h"
#include "model/store_secrets.h"
#include "model/store_status.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zembrik {

struct UserStoreOptions {
    // The web service host, named in the message about a failed read.
    std::u16string serviceHostName;
    // Cost of the hashes made for clear passwords at a save.
    int hashIterations = kDefaultPasswordIterations;
    // The SavedAt of a save (seconds since 1970); 0 takes the clock.
    std::uint32_t now = 0;
};

// Empties the user list, then appends the file's users with a positive
// UserID in file order. A read that fails part-way keeps the users read
// before the failure, shows "'host' text." with ("NoForm", "Message", 10) and
// returns the failure.
StoreResult ReadUsersXml(ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                         const StatusSink& status, const UserStoreOptions& options = {});

// The file text for the list as it stands (clear passwords must have been
// hashed first, see HashClearPasswords).
std::string BuildUsersXml(const ListRegistry& r, const StoreSecrets& secrets, std::uint32_t savedAt);

// Replaces every clear password of the list with its hash; false when no
// hash could be made (the list is then unchanged from that user on).
bool HashClearPasswords(ListRegistry& r, int iterations);

// Hashes clear passwords, then writes the whole list; an empty list writes
// nothing and leaves the file as it is. No clear password is ever written.
StoreResult SaveUsersXml(ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                         const UserStoreOptions& options = {});

inline constexpr UiTextRef kUsersReadFailedText{"NoForm", "Message", 10};

} // namespace zembrik
