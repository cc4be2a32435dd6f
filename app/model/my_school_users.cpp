#include "model/my_school_users.h"

#include "model/user_rights_seal.h"

namespace zembrik {

MySchoolUsersResult AssignUsersToMySchool(ListRegistry& r, User* loginUser, const std::filesystem::path& usersFile,
                                          const StoreSecrets& secrets, const UserStoreOptions& options)
{
    MySchoolUsersResult out;
    const School* school = r.MySchools.head;
    if (school == nullptr) return out;
    out.assigned = true;
    if (loginUser != nullptr) loginUser->ScID = school->ScID;
    for (User* u = r.Users.head; u != nullptr; u = u->next) {
        // The school is set, the type and rights stay: a roster says who the
        // pupils are, not what a user may do. A seal this save cannot renew
        // keeps its record whole, so the offline login still verifies it.
        if (!u->Seal.empty() && !UserSealRenewedAtSave(*u)) continue;
        u->CID = 0;
        u->ScID = school->ScID;
        u->School = school->Name.view();
    }
    out.saved = SaveUsersXml(r, usersFile, secrets, options);
    return out;
}

} // namespace zembrik
