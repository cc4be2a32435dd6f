// Every stored user becomes a user of the own school, and Users.xml says so.

#include "db_test_support.h"
#include "model/my_school_users.h"
#include "model/user_rights_seal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// Save options for these tests: 1000 hash iterations keep the repeated saves short, and the fixed
// time makes them independent of the clock.
UserStoreOptions Fast()
{
    UserStoreOptions o;
    o.hashIterations = 1000;
    o.now = 1700000000;
    return o;
}

// Appends a user whose name is its id in digits. The rights are deliberately uneven,
// MyExamAuthorized 0 and the others 1, so a right that is dropped, granted or swapped shows up in
// the checks. The registry's list holds the record; the returned pointer is for further changes.
User* AddUser(ListRegistry& r, int id, int type, int cid, int scid)
{
    User* u = NewUser();
    u->UserID = id;
    u->UserName.setUtf8(std::to_string(id));
    u->UserType = static_cast<std::int8_t>(type);
    u->CID = cid;
    u->ScID = scid;
    u->School.setUtf8("Eski Okul");
    u->ExamAuthorized = u->ScreenAuthorized = u->ScannerAuthorized = 1;
    u->MyExamAuthorized = 0;
    u->IsMasterUser = 1;
    AppendUser(r, u);
    return u;
}

// Appends an own school. The order of the calls matters, as the assignment takes the first school
// in the list.
School* AddSchool(ListRegistry& r, int id, const char* name)
{
    School* s = NewSchool();
    s->ScID = id;
    s->Name.setUtf8(name);
    AppendMySchool(r, s);
    return s;
}

// School 7 comes first and wins over school 9. Both users get ScID 7, its name and CID 0, whatever
// they held before, while their type and rights stay.
TEST(AssignUsersToMySchool, EveryUserAndTheLoginTakeTheFirstSchoolKeepingTheirRights)
{
    test::TempWorkDir dir;
    const auto file = dir.path() / "Users.xml";
    ListRegistry r;
    AddSchool(r, 7, "Yıldız Koleji");
    AddSchool(r, 9, "İkinci Okul");
    AddUser(r, 1, 8, 4, 2);
    AddUser(r, 2, 4, 0, 0);
    // The login is a record apart from the user list, so it is passed in by itself and must be
    // updated along with the list.
    User login{};
    login.ScID = 2;

    const MySchoolUsersResult done = AssignUsersToMySchool(r, &login, file, DefaultStoreSecrets(), Fast());
    EXPECT_TRUE(done.assigned);
    ASSERT_TRUE(done.saved.ok) << done.saved.error;
    EXPECT_EQ(login.ScID, 7);

    // A second registry is filled from the file, so the checks below see what was stored and not
    // what is still in memory.
    ListRegistry back;
    ASSERT_TRUE(ReadUsersXml(back, file, DefaultStoreSecrets(), {}).ok);
    ASSERT_EQ(back.Users.count, 2);
    const std::int8_t types[] = {8, 4};
    int n = 0;
    for (const User* u = back.Users.head; u != nullptr; u = u->next, ++n) {
        SCOPED_TRACE(u->UserID);
        EXPECT_EQ(u->UserType, types[n]);
        EXPECT_EQ(u->CID, 0);
        EXPECT_EQ(u->ScID, 7);
        EXPECT_EQ(u->School, std::u16string_view(u"Yıldız Koleji"));
        EXPECT_EQ(u->MyExamAuthorized, 0);
        EXPECT_EQ(u->ExamAuthorized, 1);
        EXPECT_EQ(u->ScreenAuthorized, 1);
        EXPECT_EQ(u->ScannerAuthorized, 1);
        EXPECT_EQ(u->IsMasterUser, 1);
    }
}

// The administrator's cached rights, sealed under this installation's key,
// stay whole and verifiable for the offline login after an import: renewed
// when this run holds the key, and left as they were when it does not.
TEST(AssignUsersToMySchool, SealedRightsStayVerifiable)
{
    const std::string key(64, 'k');
    struct Case {
        const char* what;
        bool keyAtImport;
        int scid; // the stored school afterwards
    } cases[] = {{"the key at hand", true, 7}, {"no keyring at the import", false, 2}};
    // With the key at hand the admin moves to school 7 and the rights are sealed again. Without it
    // the seal could not be renewed, so the stored user must stay at school 2, or the old seal
    // would no longer fit the record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempWorkDir dir;
        const auto file = dir.path() / "Users.xml";
        ListRegistry r;
        AddSchool(r, 7, "Yıldız Koleji");
        User* admin = AddUser(r, 1, 8, 4, 2);
        admin->MyExamAuthorized = 1;
        admin->RightsTrusted = true; // as the service's login leaves it
        // The key has to be set before this save, since the save seals the rights under it.
        SetUserRightsKey(key);
        ASSERT_TRUE(SaveUsersXml(r, file, DefaultStoreSecrets(), Fast()).ok);
        // The key is set or withdrawn before the read, so reading and assigning both run under the
        // case's condition.
        SetUserRightsKey(c.keyAtImport ? key : std::string());
        ASSERT_TRUE(ReadUsersXml(r, file, DefaultStoreSecrets(), {}).ok);
        ASSERT_TRUE(AssignUsersToMySchool(r, nullptr, file, DefaultStoreSecrets(), Fast()).saved.ok);

        // The key is back for the final read in both cases, because the seal is verified while
        // reading. It is process-wide state and is cleared again before the checks.
        SetUserRightsKey(key);
        ListRegistry back;
        ASSERT_TRUE(ReadUsersXml(back, file, DefaultStoreSecrets(), {}).ok);
        SetUserRightsKey({});
        ASSERT_EQ(back.Users.count, 1);
        const User& u = *back.Users.head;
        EXPECT_TRUE(u.RightsTrusted);
        EXPECT_EQ(u.ScID, c.scid);
        EXPECT_EQ(u.UserType, 8);
        EXPECT_EQ(u.ExamAuthorized, 1);
        EXPECT_EQ(u.ScannerAuthorized, 1);
        EXPECT_EQ(u.ScreenAuthorized, 1);
        EXPECT_EQ(u.MyExamAuthorized, 1);
        ClearUsers(r);
        ClearUsers(back);
    }
}

// An empty own school list is no error: assigned stays false, the login and the user keep school
// 2, and no file is created.
TEST(AssignUsersToMySchool, WithoutAnOwnSchoolNothingChangesAndNothingIsWritten)
{
    test::TempWorkDir dir;
    const auto file = dir.path() / "Users.xml";
    ListRegistry r;
    AddUser(r, 1, 8, 4, 2);
    User login{};
    login.ScID = 2;
    const MySchoolUsersResult done = AssignUsersToMySchool(r, &login, file, DefaultStoreSecrets(), Fast());
    EXPECT_FALSE(done.assigned);
    EXPECT_EQ(login.ScID, 2);
    EXPECT_EQ(r.Users.head->UserType, 8);
    EXPECT_EQ(r.Users.head->ScID, 2);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The parent folder does not exist, so the write fails. The two outcomes are reported separately:
// assigned is true and the user in memory already has school 1, although saved is not ok.
TEST(AssignUsersToMySchool, AFileThatCannotBeWrittenIsReported)
{
    test::TempWorkDir dir;
    ListRegistry r;
    AddSchool(r, 1, "Okul");
    AddUser(r, 1, 8, 0, 0);
    const MySchoolUsersResult done =
        AssignUsersToMySchool(r, nullptr, dir.path() / "missing" / "Users.xml", DefaultStoreSecrets(), Fast());
    EXPECT_TRUE(done.assigned);
    EXPECT_FALSE(done.saved.ok);
    EXPECT_EQ(r.Users.head->ScID, 1);
}

} // namespace
} // namespace zembrik
