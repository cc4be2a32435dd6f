#pragma once
// After the own school was replaced from a file or the service, every stored
// user and the logged-in user belong to its first school, keeping their user
// type and rights. Users.xml is written anew.

#include "model/list_registry.h"
#include "model/store_secrets.h"
#include "model/store_status.h"
#include "model/user_store.h"

#include <filesystem>

namespace zembrik {

struct MySchoolUsersResult {
    // False when there is no own school: nothing was changed or written.
    bool assigned = false;
    StoreResult saved;
};

// `loginUser` (may be null) takes the school's ScID. `usersFile` is
// db/Users.xml.
MySchoolUsersResult AssignUsersToMySchool(ListRegistry& r, User* loginUser, const std::filesystem::path& usersFile,
                                          const StoreSecrets& secrets, const UserStoreOptions& options = {});

} // namespace zembrik
