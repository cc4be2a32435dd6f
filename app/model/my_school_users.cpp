#include "model/my_school_users.h"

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
        u->UserType = 3;
        u->CID = 0;
        u->ScID = school->ScID;
        u->School = school->Name.view();
        u->MyExamAuthorized = 1;
        u->ExamAuthorized = 0;
        u->ScreenAuthorized = 0;
        u->ScannerAuthorized = 0;
    }
    out.saved = SaveUsersXml(r, usersFile, secrets, options);
    return out;
}

} // namespace zembrik
