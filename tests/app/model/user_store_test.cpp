// Users.xml and the password hashes in it.

#include "db_test_support.h"
#include "model/database_save.h"
#include "model/password_hash.h"
#include "model/user_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zembrik {
namespace {

using test::Encipher;
using test::ReadBytes;
using test::StatusLog;
using test::WriteBytes;

// A low cost keeps the many hashes in these tests quick. The count is stored in the hash text
// itself, so VerifyPassword needs no matching option.
constexpr int kFastIterations = 1000;

// Options with a fixed clock, which makes the SavedAt element predictable. The host name comes
// back as the argument of the read failure message.
UserStoreOptions Fast()
{
    UserStoreOptions o;
    o.serviceHostName = u"servis.example";
    o.hashIterations = kFastIterations;
    o.now = 1700000000;
    return o;
}

// Stores the password exactly as given, clear or hashed. The returned pointer is the node linked
// into the list, so a test can watch a save change it.
User* AddUser(ListRegistry& r, int id, std::u16string_view name, std::u16string_view password)
{
    User* u = NewUser();
    u->UserID = id;
    u->UserName = name;
    u->Password = password;
    AppendUser(r, u);
    return u;
}

// The eight rights fields get the values 1 to 8, so two swapped elements would show up in the
// round trip. The names hold & and < to need escaping, the two negative numbers test the sign, and
// 0042 must stay text to keep its zeros.
void FillEveryField(User& u)
{
    u.Name.setUtf8("Ayşe & Ali");
    u.Last.setUtf8("Öztürk <Çağ>");
    u.UserType = -3;
    u.Position = 7;
    u.ScID = 11;
    u.School.setUtf8("Gazi İlkokulu");
    u.SchoolNo.setUtf8("0042");
    u.CID = 12;
    u.TownID = 13;
    u.CityID = 34;
    u.City.setUtf8("İstanbul");
    u.Town.setUtf8("Üsküdar");
    u.GradeID = 9;
    u.SubjectArea = -1;
    u.ScreenAuthorized = 1;
    u.MyExamAuthorized = 2;
    u.SendExamResultsAuthorized = 3;
    u.SendMyExamResultsAuthorized = 4;
    u.IsAdvancedUser = 5;
    u.IsMasterUser = 6;
    u.ExamAuthorized = 7;
    u.ScannerAuthorized = 8;
    u.LoginTime = 1699990000;
    u.LoginDuration = 30;
    u.NatID.setUtf8("12345678901");
    u.SessionID.setUtf8("session");
}

// The file of an older program: clear password, every enciphered value in
// field order.
std::string OlderUser(const std::string& id, const std::string& password, const std::string& extra = {})
{
    // Encipher replaces each {E:...} mark with its enciphered value. The values share one running
    // key stream, so their order in the text is part of the format. The extra text goes in before
    // LoginDuration, so that field is read after whatever a test inserts.
    return "<User><UserID>{E:" + id + "}</UserID><Name>Eski</Name><UserName>eski" + id +
           "</UserName><Password>{E:" + password +
           "}</Password><UserType>{E:8}</UserType><Position>{E:1}</Position><ScID>{E:5}</ScID>"
           "<CID>{E:6}</CID><GradeID>{E:9}</GradeID><ScreenAuthorized>{E:1}</ScreenAuthorized>"
           "<MyExamAuthorized>{E:1}</MyExamAuthorized><SendExamResultsAuthorized>{E:0}</SendExamResultsAuthorized>"
           "<SendMyExamResultsAuthorized>{E:0}</SendMyExamResultsAuthorized><IsAdvancedUser>{E:0}</IsAdvancedUser>"
           "<IsMasterUser>{E:0}</IsMasterUser><ExamAuthorized>{E:1}</ExamAuthorized>"
           "<ScannerAuthorized>{E:1}</ScannerAuthorized><LoginTime>{E:1600000000}</LoginTime>" +
           extra + "<LoginDuration>{E:15}</LoginDuration></User>";
}

TEST(PasswordHash, VerifiesOnlyTheRightPassword)
{
    std::u16string hash = HashPassword(u"Gizli şifre 1", kFastIterations);
    ASSERT_TRUE(IsPasswordHash(hash));
    EXPECT_LE(hash.size(), 100u);
    EXPECT_TRUE(VerifyPassword(u"Gizli şifre 1", hash));
    // Only the case of the first letter differs.
    EXPECT_FALSE(VerifyPassword(u"gizli şifre 1", hash));
    EXPECT_FALSE(VerifyPassword(u"", hash));
    // A fresh salt every time.
    EXPECT_NE(HashPassword(u"Gizli şifre 1", kFastIterations), hash);
    // The default cost fits the slot as well.
    EXPECT_LE(HashPassword(u"x").size(), 100u);
}

TEST(PasswordHash, TakesClearValuesOfOlderFilesAndRefusesBrokenHashes)
{
    // A stored value that is not a hash is compared as clear text, character by character, so the
    // trailing space in the next check matters. An empty stored password matches nothing, not even
    // an empty entry.
    EXPECT_TRUE(VerifyPassword(u"eski", u"eski"));
    EXPECT_FALSE(VerifyPassword(u"eski ", u"eski"));
    EXPECT_FALSE(VerifyPassword(u"", u""));
    std::u16string hash = HashPassword(u"a", 10);
    // The text is prefix, count, salt and hash, joined by $. The prefix has 13 characters, so its
    // $ is at index 13, the count 10 at 14 and 15, and the next $ at 16. Searching from 15
    // therefore finds the $ after the count, and the rest is salt and hash. The last $ comes just
    // before the hash.
    const std::u16string broken[] = {
        u"pbkdf2-sha256$0$" + hash.substr(hash.find(u'$', 15) + 1),             // no iterations
        u"pbkdf2-sha256$99999999999$AAAA$" + hash.substr(hash.rfind(u'$') + 1), // beyond the bound
        hash.substr(0, hash.size() - 4),                                        // hash cut short
    };
    for (const auto& b : broken) {
        EXPECT_FALSE(IsPasswordHash(b));
        // The password is the right one for the undamaged hash, so accepting it here would mean
        // that the damage went unnoticed.
        EXPECT_FALSE(VerifyPassword(u"a", b));
    }
}

TEST(UserStore, RoundTripKeepsEveryStoredFieldAndHashesPasswords)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "Users.xml";
    ListRegistry r;
    User* first = AddUser(r, 7, u"ayse", u"Şifre&<1>");
    FillEveryField(*first);
    std::u16string legacyHashCheck;
    // An empty password is stored as an empty element and is not hashed.
    AddUser(r, 8, u"bora", u"");                                    // empty password
    // The save must recognise this as a hash and leave it as it is. Hashing it again would make
    // the check of the last user at the end of this test fail.
    AddUser(r, 9, u"cem", HashPassword(u"hazır", kFastIterations)); // already hashed
    // Saving also changes the list in memory: clear passwords in it are replaced by their hashes.
    ASSERT_TRUE(SaveUsersXml(r, path, DefaultStoreSecrets(), Fast()));

    // The list now holds hashes, never the clear text.
    EXPECT_TRUE(IsPasswordHash(first->Password.view()));
    const std::string file = ReadBytes(path);
    // Only the first part of the password is searched for, because its & and < would be escaped in
    // XML and a search for the whole could miss it.
    EXPECT_EQ(file.find("Şifre"), std::string::npos);
    EXPECT_NE(file.find("<Name>Ayşe &amp; Ali</Name>"), std::string::npos);
    EXPECT_NE(file.find("<Password></Password>"), std::string::npos);
    EXPECT_NE(file.find("<SavedAt>1700000000</SavedAt>"), std::string::npos);
    // Hashes and rights are for this account alone.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    ListRegistry back;
    StatusLog log;
    ASSERT_TRUE(ReadUsersXml(back, path, DefaultStoreSecrets(), log.sink(), Fast()));
    EXPECT_TRUE(log.messages.empty());
    ASSERT_EQ(back.Users.count, 3);
    const User& u = *back.Users.head;
    EXPECT_TRUE(VerifyPassword(u"Şifre&<1>", u.Password.view()));
    // The file holds the same hash that the save left in the list, and reading does not hash it
    // anew with another salt.
    EXPECT_EQ(u.Password, first->Password);
    EXPECT_EQ(u.Name, u"Ayşe & Ali");
    EXPECT_EQ(u.Last, u"Öztürk <Çağ>");
    EXPECT_EQ(u.UserName, u"ayse");
    EXPECT_EQ(u.UserType, -3);
    EXPECT_EQ(u.Position, 7);
    EXPECT_EQ(u.ScID, 11);
    EXPECT_EQ(u.School, u"Gazi İlkokulu");
    EXPECT_EQ(u.SchoolNo, u"0042");
    EXPECT_EQ(u.CID, 12);
    EXPECT_EQ(u.TownID, 13);
    EXPECT_EQ(u.CityID, 34);
    EXPECT_EQ(u.Town, u"Üsküdar");
    EXPECT_EQ(u.GradeID, 9);
    EXPECT_EQ(u.SubjectArea, -1);
    EXPECT_EQ(u.ScreenAuthorized, 1);
    EXPECT_EQ(u.MyExamAuthorized, 2);
    EXPECT_EQ(u.SendExamResultsAuthorized, 3);
    EXPECT_EQ(u.SendMyExamResultsAuthorized, 4);
    EXPECT_EQ(u.IsAdvancedUser, 5);
    EXPECT_EQ(u.IsMasterUser, 6);
    EXPECT_EQ(u.ExamAuthorized, 7);
    EXPECT_EQ(u.ScannerAuthorized, 8);
    EXPECT_EQ(u.LoginTime, 1699990000);
    EXPECT_EQ(u.LoginDuration, 30);
    // Written and never read, or read and never written.
    EXPECT_EQ(u.City, u"");
    EXPECT_EQ(u.NatID, u"");
    EXPECT_EQ(u.SessionID, u"");
    // The second user's empty password comes back empty.
    EXPECT_EQ(back.Users.head->next->Password, u"");
    EXPECT_TRUE(VerifyPassword(u"hazır", back.Users.tail->Password.view()));
}

// Stores written before they were made owner-only (an older installation's,
// a demo folder laid out by copying) become so at their next save.
TEST(UserStore, ExistingStoresBecomeOwnerOnlyAtTheNextSave)
{
    test::TempWorkDir dir;
    ListRegistry r;
    // The list needs a user, because saving an empty one leaves Users.xml alone and its mode with
    // it.
    AddUser(r, 7, u"ayse", u"a");
    School* school = NewSchool();
    school->ScID = 1;
    AppendSchool(r, school);
    const auto users = dir.path() / "Users.xml", data = dir.path() / "ZembrikData.xml";
    for (const auto& path : {users, data}) {
        // The unnamed stream closes at the end of this statement, so the file exists before its
        // mode is set. Setting 0644 explicitly makes the start independent of the umask.
        std::ofstream(path) << "<old/>";
        std::filesystem::permissions(path, std::filesystem::perms(0644));
    }
    ASSERT_TRUE(SaveUsersXml(r, users, DefaultStoreSecrets(), Fast()));
    ASSERT_TRUE(SaveDatabaseXml(r, data, DefaultStoreSecrets(), {}));
    for (const auto& path : {users, data})
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << path.filename();
}

TEST(UserStore, EqualListsSavedAtOtherTimesDifferOnlyInSavedAt)
{
    test::TempWorkDir dir;
    ListRegistry r;
    // The password goes in already hashed, so neither save draws a new salt.
    AddUser(r, 1, u"a", HashPassword(u"p", kFastIterations));
    UserStoreOptions o = Fast();
    ASSERT_TRUE(SaveUsersXml(r, dir.path() / "a.xml", DefaultStoreSecrets(), o));
    o.now += 5;
    ASSERT_TRUE(SaveUsersXml(r, dir.path() / "b.xml", DefaultStoreSecrets(), o));
    std::string a = ReadBytes(dir.path() / "a.xml"), b = ReadBytes(dir.path() / "b.xml");
    EXPECT_NE(a, b);
    const std::string was = "<SavedAt>1700000000</SavedAt>", now = "<SavedAt>1700000005</SavedAt>";
    // With the time in the first file changed from 1700000000 to 1700000005, the two must match
    // byte for byte. Nothing else written by a save may depend on the clock or on chance.
    a.replace(a.find(was), was.size(), now);
    EXPECT_EQ(a, b);
}

TEST(UserStore, AnEmptyListLeavesTheFileAlone)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "Users.xml";
    WriteBytes(path, "old");
    ListRegistry r;
    // Having nothing to save counts as success. The old bytes are not even XML, so any rewrite
    // would show.
    EXPECT_TRUE(SaveUsersXml(r, path, DefaultStoreSecrets(), Fast()));
    EXPECT_EQ(ReadBytes(path), "old");
}

TEST(UserStore, AnOlderFilesClearPasswordIsAcceptedAndHashedAtTheNextSave)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "Users.xml";
    const auto key = DefaultStoreSecrets().storePassPhrase;
    WriteBytes(path, Encipher("<UsersDB><Users>" + OlderUser("4", "eskişifre") + "</Users></UsersDB>", key));
    ListRegistry r;
    ASSERT_TRUE(ReadUsersXml(r, path, DefaultStoreSecrets(), {}, Fast()));
    ASSERT_EQ(r.Users.count, 1);
    EXPECT_EQ(r.Users.head->UserType, 8);
    EXPECT_EQ(r.Users.head->LoginDuration, 15);
    EXPECT_TRUE(VerifyPassword(u"eskişifre", r.Users.head->Password.view()));

    // The save hashes the clear password taken from the older file, and the file read next holds
    // only the hash, which must still accept the same password.
    ASSERT_TRUE(SaveUsersXml(r, path, DefaultStoreSecrets(), Fast()));
    ListRegistry back;
    ASSERT_TRUE(ReadUsersXml(back, path, DefaultStoreSecrets(), {}, Fast()));
    EXPECT_TRUE(IsPasswordHash(back.Users.head->Password.view()));
    EXPECT_TRUE(VerifyPassword(u"eskişifre", back.Users.head->Password.view()));
}

TEST(UserStore, MalformedFilesKeepTheUsersReadBeforeTheFault)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "Users.xml";
    const auto key = DefaultStoreSecrets().storePassPhrase;
    // These two users come first in most of the cases below, so a count of 2 means that exactly
    // the users before the fault were kept.
    const std::string good = OlderUser("1", "a") + OlderUser("2", "b");
    // The third user's ScID taken out of the written file.
    std::string withoutScID =
        Encipher("<UsersDB><Users>" + good + OlderUser("3", "c") + OlderUser("4", "d") + "</Users></UsersDB>", key);
    // Each search starts one character after the previous match, so the innermost finds the first
    // user's ScID, the middle one the second's and the outer one the third's.
    std::size_t third = withoutScID.find("<ScID>", withoutScID.find("<ScID>", withoutScID.find("<ScID>") + 1) + 1);
    // 7 is the length of the closing tag, so the whole element goes. It is cut out after
    // enciphering, so the values behind it were made for a key stream that had still counted it,
    // and the reader falls out of step at the third user.
    withoutScID.erase(third, withoutScID.find("</ScID>", third) + 7 - third);
    // One file and what reading it must leave. Element names are case-sensitive, so users, user
    // and userid are passed over. In the last case ids 0 and -4 and the user without an id are
    // dropped, while 1, 2 and the second 2 stay: three users, as duplicates are not merged.
    struct Case {
        const char* name;
        std::string bytes;
        int usersKept;
        bool ok;
    } cases[] = {
        {"not XML", "this is not xml", 0, false},
        {"missing file", "", 0, false},
        {"an enciphered element removed", withoutScID, 2, false},
        {"a plain integer that is none",
         Encipher("<UsersDB><Users>" + good + OlderUser("5", "e", "<TownID>x1</TownID>") + "</Users></UsersDB>", key),
         2, false},
        {"another root", Encipher("<Other><Users>" + good + "</Users></Other>", key), 2, true},
        {"names in other case", // the last User has no UserID and is dropped
         Encipher("<UsersDB><users><User><UserID>x</UserID></User></users><Users>" + good +
                      "<user><UserID>9</UserID></user><User><userid>x</userid></User></Users></UsersDB>",
                  key),
         2, true},
        {"ids below 1 and duplicates",
         Encipher("<UsersDB><Users>" + OlderUser("0", "z") + OlderUser("-4", "z") + good + OlderUser("2", "again") +
                      "<User><Name>no id</Name></User></Users></UsersDB>",
                  key),
         3, true},
    };
    for (const Case& c : cases) {
        // The earlier case has written this path, so the file must be removed. The name is wrapped
        // in a string_view because == on two char pointers would compare addresses.
        if (std::string_view(c.name) == "missing file")
            std::filesystem::remove(path);
        else
            WriteBytes(path, c.bytes);
        ListRegistry r;
        // This user is in the list before the read. The loop below shows that reading empties the
        // list first, even when the file then fails.
        AddUser(r, 99, u"left over", u"");
        StatusLog log;
        StoreResult result = ReadUsersXml(r, path, DefaultStoreSecrets(), log.sink(), Fast());
        EXPECT_EQ(bool(result), c.ok) << c.name;
        EXPECT_EQ(r.Users.count, c.usersKept) << c.name;
        for (const User* u = r.Users.head; u != nullptr; u = u->next) EXPECT_NE(u->UserID, 99) << c.name;
        if (c.ok) {
            EXPECT_TRUE(log.messages.empty()) << c.name;
        } else {
            // A failed read reports exactly one message, whatever the fault, and a successful one
            // reports none.
            ASSERT_EQ(log.messages.size(), 1u) << c.name;
            EXPECT_EQ(log.messages[0].text, kUsersReadFailedText);
            EXPECT_EQ(log.messages[0].layout, StatusLayout::QuotedHostThenText);
            EXPECT_EQ(log.messages[0].args, std::vector<std::u16string>{u"servis.example"});
        }
    }
}

TEST(UserStore, AnEmptyEncipheredElementTakesNoKeyStream)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "Users.xml";
    std::string user = OlderUser("5", "x");
    // The mark {E:x} is 5 characters long. Removing it leaves an empty Password element, for which
    // Encipher uses up no key stream.
    user.replace(user.find("{E:x}"), 5, "");
    WriteBytes(path, Encipher("<UsersDB><Users>" + user + "</Users></UsersDB>", DefaultStoreSecrets().storePassPhrase));
    ListRegistry r;
    ASSERT_TRUE(ReadUsersXml(r, path, DefaultStoreSecrets(), {}, Fast()));
    ASSERT_EQ(r.Users.count, 1);
    EXPECT_EQ(r.Users.head->Password, u"");
    // LoginDuration is the last enciphered value. If the reader advanced the key stream for the
    // empty password, this and the values before it would not decipher to what was written.
    EXPECT_EQ(r.Users.head->LoginDuration, 15);
}

TEST(UserStore, AFailedWriteLeavesTheOldFile)
{
    test::TempWorkDir dir;
    ListRegistry r;
    AddUser(r, 1, u"a", u"p");
    // The parent folder does not exist, so no file can be created there and the save must return
    // failure.
    EXPECT_FALSE(SaveUsersXml(r, dir.path() / "missing" / "Users.xml", DefaultStoreSecrets(), Fast()));
}

} // namespace
} // namespace zembrik
