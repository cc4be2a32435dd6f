/*
 * Drives the login code from the parsing of a service reply up to whole LoginSession runs against
 * a fake service and a temporary folder. The user and database lists, the rights key and
 * UserSettings are shared by the whole process, so the fixtures and tests that change them also
 * put them back. The offline tests put a user in the lists or in Users.xml, set or drop the rights
 * key, and then check which outcome the stored record gets. The key has to be in its intended
 * state before a store is saved, because that decides whether the record is given a new seal. The
 * last tests cover the choice of a backup slot and the copy that a login makes of the database.
 */
#include "shell/login_core.h"

#include "shell_test_support.h"
#include "support/temp_dir.h"

#include "model/database_load.h"
#include "model/database_save.h"
#include "model/list_registry.h"
#include "model/password_hash.h"
#include "model/settings_records.h"
#include "model/ui_text_tables.h"
#include "model/user_rights_seal.h"
#include "model/user_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

namespace zembrik {
namespace {

using test::AddCachedUser;

// One reply and what reading it must leave behind. The reason and the UserID are compared in
// failing cases too, since a refused reply can still have changed them.
struct ReplyCase {
    const char* name;
    std::string xml;
    ReplyOutcome outcome;
    std::u16string reason;
    int uid; // UserID afterwards (starts at 7)
};

TEST(LoginReply, ReadsResultReasonRootAndNumbersByTheirOrder)
{
    // Elements take effect in document order and a Result of 0 ends the reading. A Reason placed
    // before it is therefore kept, while a Reason or UID after it is ignored: UID 99 leaves the 7.
    // Without a Result the UID is still stored as 42 although the outcome is Refused, so a changed
    // user does not prove a login. A malformed number makes the whole reply Unreadable, even after
    // Result 1.
    const ReplyCase cases[] = {
        {"reason then refusal", "<ZembrikSession><Reason>Süre doldu</Reason><Result>0</Result></ZembrikSession>",
         ReplyOutcome::Refused, u"Süre doldu", 7},
        {"refusal then reason", "<ZembrikSession><Result>0</Result><Reason>Süre doldu</Reason></ZembrikSession>",
         ReplyOutcome::Refused, u"", 7},
        {"refusal stops reading", "<ZembrikSession><Result>0</Result><UID>99</UID></ZembrikSession>",
         ReplyOutcome::Refused, u"", 7},
        {"accepted", "<ZembrikSession><UID>42</UID><Result>1</Result></ZembrikSession>", ReplyOutcome::Accepted, u"",
         42},
        {"no result element", "<ZembrikSession><UID>42</UID></ZembrikSession>", ReplyOutcome::Refused, u"", 42},
        {"wrong root", "<OtherSession><Result>1</Result><UID>42</UID></OtherSession>", ReplyOutcome::Refused, u"", 7},
        {"not xml", "this is not a reply", ReplyOutcome::Unreadable, u"", 7},
        {"empty", "", ReplyOutcome::Unreadable, u"", 7},
        {"bad UID", "<ZembrikSession><Result>1</Result><UID>4x</UID></ZembrikSession>", ReplyOutcome::Unreadable, u"",
         7},
        {"bad Result", "<ZembrikSession><Result>yes</Result></ZembrikSession>", ReplyOutcome::Unreadable, u"", 7},
    };
    for (const ReplyCase& c : cases) {
        User user{};
        // Differs from 0 and from the UIDs in the replies, so an untouched UserID can be told from
        // one that was cleared or overwritten.
        user.UserID = 7;
        std::u16string reason;
        ReplyReading r = ReadLoginReply(c.xml, user, reason);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_EQ(user.UserID, c.uid) << c.name;
    }
}

TEST(LoginReply, FillsTheUserAndTheReleaseOffer)
{
    User user{};
    // The reply has no element for the city, so this value must survive: reading fills in what the
    // reply names and does not reset the rest of the user.
    user.City = u"kept";
    std::u16string reason;
    const std::string xml =
        "<ZembrikSession><Result>1</Result><Name>Ayşe</Name><Lastname>Kaya</Lastname><UserType>8</UserType>"
        "<SchoolNo>1234</SchoolNo><School>Deneme Lisesi</School><IsAdvancedUser>1</IsAdvancedUser>"
        "<LoginTime>1700000000</LoginTime><LoginDuration>3650</LoginDuration><Class>9-A</Class>"
        "<NewRelease><URL>https://x.invalid/s.deb</URL><Version>5.0</Version><Critical/><Definite>1</Definite>"
        "</NewRelease></ZembrikSession>";
    ReplyReading r = ReadLoginReply(xml, user, reason);
    ASSERT_EQ(r.outcome, ReplyOutcome::Accepted);
    EXPECT_EQ(user.Name, std::u16string_view(u"Ayşe"));
    EXPECT_EQ(user.Last, std::u16string_view(u"Kaya"));
    EXPECT_EQ(user.UserType, 8);
    EXPECT_EQ(user.School, std::u16string_view(u"Deneme Lisesi"));
    EXPECT_EQ(user.IsAdvancedUser, 1);
    EXPECT_EQ(user.LoginDuration, 3650);
    EXPECT_EQ(user.City, std::u16string_view(u"kept"));
    EXPECT_TRUE(r.release.offered());
    // The empty Critical element reads as 0: its value counts, not its presence. Definite carries
    // a 1 and reads as 1.
    EXPECT_EQ(r.release.Critical, 0);
    EXPECT_EQ(r.release.Definite, 1);
}

TEST(LoginQuery, ValuesAreTrimmedAndEncodedSoNoKeyCanBeAdded)
{
    // The outer blanks of the name go, the blank inside the password becomes %20. The & and = in
    // the password turn into %26 and %3D, so "utype=8" stays part of the password and the real
    // utype is the 3 at the end. The letter ş is encoded as its two UTF-8 bytes, C5 9F.
    const std::u16string q = BuildLoginQuery(u"  ali ", u"a&utype=8 ş", 3);
    EXPECT_EQ(q, u"username=ali&password=a%26utype%3D8%20%C5%9F&version=4.9.2.6&firstlogin=0&utype=3");
    // Without a user type the utype key is left out altogether, not sent empty.
    EXPECT_EQ(BuildLoginQuery(u"ali", u"p", std::nullopt), u"username=ali&password=p&version=4.9.2.6&firstlogin=0");
    // The params value is escaped once more here, with lower-case hex digits, whereas
    // BuildLoginQuery writes upper-case ones. The comparison is exact, so the case of the digits
    // is part of what is tested.
    EXPECT_EQ(LoginUrl("http", u"h.invalid", u"svc/login.php", "ab+/="),
              "http://h.invalid/svc/login.php?cmd=login&params=ab%2b%2f%3d");
    // The colon before a port and the slash within the path stay unescaped.
    EXPECT_EQ(LoginUrl("https", u"h.invalid:8443", u"qb/zembrik", "x"),
              "https://h.invalid:8443/qb/zembrik?cmd=login&params=x");
    // A host that would change the address makes none.
    EXPECT_EQ(LoginUrl("http", u"evil.example/x?", u"qb", "x"), "");
}

// Works on the process-wide user list without a session. The rights key is dropped in TearDown, so
// a test that sets one does not change the outcome for those after it.
class OfflineLogin : public ::testing::Test {
protected:
    void SetUp() override { ClearUsers(Lists()); }
    void TearDown() override
    {
        ClearUsers(Lists());
        SetUserRightsKey({});
    }
    // Held in 64 bits so that sums with it are done wide. The value still fits an int, which the
    // casts to the record's login time rely on.
    static constexpr std::int64_t kNow = 1'800'000'000;
};

TEST_F(OfflineLogin, MatchesTheExactNameAndTheHashedPasswordWhileValid)
{
    // Logged in one day ago for two days, so the record is valid for one more day and no row below
    // can fail because of its age.
    AddCachedUser(u"demo", u"Demo.2026", static_cast<int>(kNow - 86400), 2);
    struct Case {
        const char* name;
        std::u16string user, password;
        OfflineOutcome outcome;
    } cases[] = {
        {"match", u"demo", u"Demo.2026", OfflineOutcome::LoggedIn},
        {"wrong password", u"demo", u"demo.2026", OfflineOutcome::NoMatch},
        {"trailing blank in the name", u"demo ", u"Demo.2026", OfflineOutcome::NoMatch},
        {"unknown user", u"other", u"Demo.2026", OfflineOutcome::NoMatch},
        {"empty password", u"demo", u"", OfflineOutcome::NoMatch},
    };
    for (const Case& c : cases) {
        User current{};
        // A marker that no cached record has: if the login does not match, the caller's user must
        // be left as it was.
        current.UserID = -5;
        EXPECT_EQ(CheckOfflineLogin(Lists(), c.user, c.password, kNow, current), c.outcome) << c.name;
        if (c.outcome == OfflineOutcome::LoggedIn) {
            EXPECT_TRUE(IsPasswordHash(current.Password.view())) << "the copy keeps the hash, not the password";
            // The stored record is a node of a linked list. The copy must not carry the link
            // along, or it would point into a list that can be cleared while the copy lives on.
            EXPECT_EQ(current.next, nullptr);
        } else {
            EXPECT_EQ(current.UserID, -5) << c.name;
        }
    }
}

TEST_F(OfflineLogin, ExpiresAtTheEndOfItsLastDayAndDoesNotOverflow)
{
    // The end is login time plus duration in days: 1,799,827,200 + 2 * 86,400 = 1,800,000,000. At
    // that very second the login has expired; one second earlier it is still valid.
    AddCachedUser(u"late", u"pw", static_cast<int>(kNow - std::int64_t{2} * 86400), 2); // ends exactly now
    User current{};
    EXPECT_EQ(CheckOfflineLogin(Lists(), u"late", u"pw", kNow, current), OfflineOutcome::Expired);
    EXPECT_EQ(current.UserName, std::u16string_view(u"late")) << "the copy is kept on expiry";
    EXPECT_EQ(CheckOfflineLogin(Lists(), u"late", u"pw", kNow - 1, current), OfflineOutcome::LoggedIn);

    User far{};
    far.LoginTime = INT_MAX;
    far.LoginDuration = INT_MAX; // 32-bit arithmetic would wrap into the past
    EXPECT_TRUE(OfflineStillValid(far, kNow));
    // The opposite extreme: a negative duration from a negative time ends far in the past and must
    // not wrap round into the future.
    far.LoginTime = INT_MIN;
    far.LoginDuration = INT_MIN;
    EXPECT_FALSE(OfflineStillValid(far, kNow));
}

std::string FileText(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk, so text cut from one file can be searched
    // for in another.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Users.xml edited with the program's own code, which anyone has (the store's
// cipher key is common to every installation): under this installation's
// rights key the edited record is refused offline, with or without the old
// seal copied in; a sealed record passes; without a key the store is trusted
// as before.
TEST_F(OfflineLogin, RightsEditedIntoTheStoreAreRefusedAndSealedOnesPass)
{
    test::TempWorkDir dir;
    const auto sealed = dir.path() / "Users.xml";
    const std::string key(64, 'k');
    UserStoreOptions fast;
    fast.hashIterations = test::kFastIterations;
    // The key must be set before the save below, since SaveUsersXml makes the seal with the key in
    // force at that moment.
    SetUserRightsKey(key);
    AddCachedUser(u"demo", u"Demo.2026", static_cast<int>(kNow - 86400), 2)->GradeID = 10; // a 8th-grade teacher
    ASSERT_TRUE(SaveUsersXml(Lists(), sealed, DefaultStoreSecrets(), fast));
    const std::string text = FileText(sealed);
    // The seal stands in the file as readable text, so it can be cut out whole. The 7 is the
    // length of the closing tag, which is included so that the later search finds the complete
    // element.
    const std::size_t sealAt = text.find("<Seal>");
    ASSERT_NE(sealAt, std::string::npos);
    const std::string oldSeal = text.substr(sealAt, text.find("</Seal>") + 7 - sealAt);

    User current{};
    // Read back from disk so that the check judges the stored record and its seal, not the one
    // still in memory.
    ASSERT_TRUE(ReadUsersXml(Lists(), sealed, DefaultStoreSecrets(), {}, fast));
    EXPECT_EQ(CheckOfflineLogin(Lists(), u"demo", u"Demo.2026", kNow, current), OfflineOutcome::LoggedIn);
    // Without a key no seal can be checked: a sealed record is refused. A
    // save without the key keeps the seal, so with the key it passes again.
    SetUserRightsKey({});
    ASSERT_TRUE(ReadUsersXml(Lists(), sealed, DefaultStoreSecrets(), {}, fast));
    EXPECT_EQ(CheckOfflineLogin(Lists(), u"demo", u"Demo.2026", kNow, current), OfflineOutcome::Unverified);
    const auto resaved = dir.path() / "resaved.xml";
    ASSERT_TRUE(SaveUsersXml(Lists(), resaved, DefaultStoreSecrets(), fast));
    SetUserRightsKey(key);
    ASSERT_TRUE(ReadUsersXml(Lists(), resaved, DefaultStoreSecrets(), {}, fast));
    EXPECT_EQ(CheckOfflineLogin(Lists(), u"demo", u"Demo.2026", kNow, current), OfflineOutcome::LoggedIn);

    // Each row changes one field that the seal has to cover. If the seal left that field out, the
    // old seal would still fit in the "copied" file and that row would fail.
    struct Edit {
        const char* name;
        std::function<void(User&)> change;
        // It has to match the edited record, otherwise the login could end as NoMatch and say
        // nothing about the seal.
        std::u16string password; // the one the editor then logs in with
    } edits[] = {
        {"master right", [](User& u) { u.IsMasterUser = 1; }, u"Demo.2026"},
        {"longer period", [](User& u) { u.LoginDuration = 36500; }, u"Demo.2026"},
        {"a password of the editor's", [](User& u) { u.Password = HashPassword(u"Mine.1", test::kFastIterations); },
         u"Mine.1"},
        {"the one-grade limit lifted", [](User& u) { u.GradeID = 0; }, u"Demo.2026"},
    };
    for (const Edit& e : edits) {
        // Dropping the key keeps the saves below from making a new, fitting seal. Reading the
        // sealed original again for each row keeps the edits from adding up.
        SetUserRightsKey({});
        ASSERT_TRUE(ReadUsersXml(Lists(), sealed, DefaultStoreSecrets(), {}, fast));
        e.change(*Lists().Users.head);
        const auto copied = dir.path() / "copied.xml";
        // A save without the key keeps the seal it read: here it no longer fits.
        ASSERT_TRUE(SaveUsersXml(Lists(), copied, DefaultStoreSecrets(), fast));
        // Makes sure that the old seal really is in the file; without it this case would be the
        // same as the unsealed one.
        ASSERT_NE(FileText(copied).find(oldSeal), std::string::npos) << e.name;
        // With the seal emptied and no key set, the next save writes no Seal element at all.
        Lists().Users.head->Seal.clear();
        const auto edited = dir.path() / "edited.xml";
        ASSERT_TRUE(SaveUsersXml(Lists(), edited, DefaultStoreSecrets(), fast));
        ASSERT_EQ(FileText(edited).find("<Seal>"), std::string::npos) << e.name;

        // The key is set here without a keyring, and a record without a seal is then refused
        // outright. A session that has a keyring first looks at whether the store was ever sealed,
        // as the RightsSeal tests show.
        SetUserRightsKey(key);
        for (const auto& file : {edited, copied}) {
            ASSERT_TRUE(ReadUsersXml(Lists(), file, DefaultStoreSecrets(), {}, fast));
            EXPECT_EQ(CheckOfflineLogin(Lists(), u"demo", e.password, kNow, current), OfflineOutcome::Unverified)
                << e.name << " " << file.filename();
        }
        // The lack of a key does not make all records pass: one without a seal is accepted, one
        // that carries a seal is not, because nothing can confirm it.
        SetUserRightsKey({});
        ASSERT_TRUE(ReadUsersXml(Lists(), edited, DefaultStoreSecrets(), {}, fast));
        EXPECT_EQ(CheckOfflineLogin(Lists(), u"demo", e.password, kNow, current), OfflineOutcome::LoggedIn)
            << e.name << ": without a key a record without a seal is trusted as before";
        ASSERT_TRUE(ReadUsersXml(Lists(), copied, DefaultStoreSecrets(), {}, fast));
        EXPECT_EQ(CheckOfflineLogin(Lists(), u"demo", e.password, kNow, current), OfflineOutcome::Unverified)
            << e.name << ": without a key a sealed record cannot be verified";
    }
}

// The first call makes a key and stores it, the second returns the stored one, and the keyring
// still holds a single entry. A null keyring gives an empty string, which SetUserRightsKey takes
// as having no key.
TEST(UserRightsKey, MadeOnceKeptInItsKeyringAndNoneWithoutOne)
{
    test::MemoryKeyring keyring;
    const std::string first = LoadUserRightsKey(&keyring);
    EXPECT_EQ(first.size(), 64u);
    EXPECT_EQ(LoadUserRightsKey(&keyring), first);
    EXPECT_EQ(keyring.secrets.size(), 1u);
    test::MemoryKeyring other;
    EXPECT_NE(LoadUserRightsKey(&other), first) << "a key of each installation's own";
    EXPECT_EQ(LoadUserRightsKey(nullptr), "");
}

// Runs whole sessions against a Users.xml on disk. The tests clear the lists between sessions, so
// what a later session knows about a user must come from the file or from the service.
class RightsSeal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearUsers(Lists());
        UserSettings = UserSettingsRecord{};
        UserSettings.UpdateDataFromInternet = 0;
    }
    void TearDown() override
    {
        ClearUsers(Lists());
        SetUserRightsKey({});
        UserSettings = UserSettingsRecord{};
    }
    // Users.xml with "ayse" (the service's user 42) as a copy of the program
    // without this installation's key writes it: unsealed.
    void CacheUnsealedUser()
    {
        // Must come before the save, which would otherwise seal the record. It also drops a key
        // the calling test has set, so the session that follows has to get it from its keyring
        // again.
        SetUserRightsKey({});
        User* u = AddCachedUser(u"ayse", u"Gizli.1", 1'700'000'000, 36500);
        u->UserID = 42;
        // The service does not grant this right, so it shows later whether a record came from this
        // file or from the service.
        u->IsMasterUser = 1;
        UserStoreOptions fast;
        fast.hashIterations = test::kFastIterations;
        std::filesystem::create_directories(dir.path() / "db");
        ASSERT_TRUE(SaveUsersXml(Lists(), dir.path() / "db" / "Users.xml", DefaultStoreSecrets(), fast));
        // Leaves the record in the file alone, so a session cannot find it in memory.
        ClearUsers(Lists());
    }
    std::unique_ptr<LoginSession> Session(SecretStore* rightsKeyring, bool reachable)
    {
        service.reachable = reachable;
        service.xml = test::AcceptedReply();
        LoginEnvironment env;
        env.paths = LoginPathsFor(dir.path());
        env.ServiceHost = u"svc.invalid";
        env.now = [] { return std::int64_t{1'700'000'000 + 86'400}; }; // within the service's 30 days
        env.transport = service.transport();
        env.rightsKeyring = rightsKeyring;
        env.passwordIterations = test::kFastIterations;
        // Messages from all sessions of a test collect in the one vector. The callback holds the
        // fixture's address, so a session must not outlive the fixture.
        env.status = [this](const StatusMessage& m) { shown.push_back(m); };
        return std::make_unique<LoginSession>(std::move(env));
    }
    int NoKeyringNotices() const
    {
        int n = 0;
        for (const StatusMessage& m : shown) n += m.text.number == kNoRightsKeyringText.number;
        return n;
    }

    test::TempWorkDir dir;
    test::FakeService service;
    std::vector<StatusMessage> shown;
    std::u16string reason;
};

TEST_F(RightsSeal, WithoutAKeyringTheStoreIsTrustedAndThatIsSaidOnce)
{
    CacheUnsealedUser();
    // With no keyring there is no key, so the unsealed record is accepted. Three login attempts in
    // one session must still give a single notice.
    auto session = Session(nullptr, false);
    EXPECT_EQ(session->OnlineLogin(u"ayse", u"Gizli.1", reason), LoginResult::LoginNoConnection);
    EXPECT_EQ(session->OfflineLogin(u"ayse", u"Gizli.1"), OfflineOutcome::LoggedIn);
    EXPECT_EQ(session->OfflineLogin(u"ayse", u"Gizli.1"), OfflineOutcome::LoggedIn);
    EXPECT_EQ(NoKeyringNotices(), 1);
}

// A record that does not verify is refused offline until one online login
// renews it from the service's record; then it passes offline.
TEST_F(RightsSeal, OneOnlineLoginRenewsARecordThatDidNotVerify)
{
    // The store was sealed here before; a copy of the program without this
    // installation's key then wrote it without a seal.
    test::MemoryKeyring rightsKeyring;
    SetUserRightsKey(LoadUserRightsKey(&rightsKeyring), &rightsKeyring);
    // Without this note the store would count as never sealed, and the first offline login would
    // be accepted, as in the next test. The path has to be the one the session reads.
    NoteUsersStoreSealed(dir.path() / "db" / "Users.xml");
    CacheUnsealedUser();
    auto before = Session(&rightsKeyring, false);
    EXPECT_EQ(before->OnlineLogin(u"ayse", u"Gizli.1", reason), LoginResult::LoginNoConnection);
    // The name and password are right and the period is long, so the missing seal is what stops
    // this login.
    EXPECT_EQ(before->OfflineLogin(u"ayse", u"Gizli.1"), OfflineOutcome::Unverified);

    ClearUsers(Lists());
    auto online = Session(&rightsKeyring, true);
    // The renewed record must be on disk once this call returns: the next session starts from
    // empty lists and an unreachable service, while this session object is still alive.
    ASSERT_EQ(online->OnlineLogin(u"ayse", u"Gizli.1", reason), LoginResult::LoginOk);

    ClearUsers(Lists());
    auto after = Session(&rightsKeyring, false);
    EXPECT_EQ(after->OnlineLogin(u"ayse", u"Gizli.1", reason), LoginResult::LoginNoConnection);
    EXPECT_EQ(after->OfflineLogin(u"ayse", u"Gizli.1"), OfflineOutcome::LoggedIn);
    EXPECT_EQ(after->CurrentUser.IsMasterUser, 0) << "the service's rights, not the edited ones";
    // Counts over all three sessions: with a keyring at hand the notice must not appear, not even
    // when a record is refused.
    EXPECT_EQ(NoKeyringNotices(), 0);
}

// A store never sealed on this installation (a fresh demo folder, a store
// from before the seal) is taken as it is where a keyring works; the store
// this run seals refuses a record whose seal is taken off afterwards.
TEST_F(RightsSeal, AStoreNeverSealedHereIsTakenAndThenSealed)
{
    CacheUnsealedUser();
    test::MemoryKeyring rightsKeyring;
    auto first = Session(&rightsKeyring, false);
    EXPECT_EQ(first->OnlineLogin(u"ayse", u"Gizli.1", reason), LoginResult::LoginNoConnection);
    EXPECT_EQ(first->OfflineLogin(u"ayse", u"Gizli.1"), OfflineOutcome::LoggedIn);
    const auto users = dir.path() / "db" / "Users.xml";
    UserStoreOptions fast;
    fast.hashIterations = test::kFastIterations;
    // Seals the store with the key that the first session took from its keyring and left in force.
    // The test sets no key of its own, so this save depends on that session having run.
    ASSERT_TRUE(SaveUsersXml(Lists(), users, DefaultStoreSecrets(), fast));
    EXPECT_TRUE(UsersStoreWasSealed(users));

    ClearUsers(Lists());
    SetUserRightsKey({});
    CacheUnsealedUser(); // the seal taken off: the same record, unsealed
    ClearUsers(Lists());
    // Given the same keyring as the first session. The file now looks just as it did then, and the
    // outcome differs because the store is known to have been sealed in between.
    auto second = Session(&rightsKeyring, false);
    EXPECT_EQ(second->OnlineLogin(u"ayse", u"Gizli.1", reason), LoginResult::LoginNoConnection);
    EXPECT_EQ(second->OfflineLogin(u"ayse", u"Gizli.1"), OfflineOutcome::Unverified);
}

TEST(UserTypeNames, BuiltInUntilTheLanguageFileNamesThemAndNoneOutsideTheTable)
{
    // Removes any language tables, so the built-in names answer. Type 8 still has a name and 9
    // does not; a negative type must give an empty name too and not index before the table.
    InstallTextTables(nullptr);
    EXPECT_EQ(UserTypeName(3), u"Öğretmen");
    EXPECT_EQ(UserTypeName(8), u"Yönetici");
    EXPECT_EQ(UserTypeName(9), u"");
    EXPECT_EQ(UserTypeName(-1), u"");
}

TEST(LoginBackupSlot, FirstMissingThenStrictlyOldestElseNone)
{
    test::TempWorkDir dir;
    const auto& folder = dir.path();
    auto slot = [&](int n) { return folder / ("ZembrikData_Giris_" + std::to_string(n) + ".xml"); };
    // No slot exists yet, so the lowest number is taken.
    EXPECT_EQ(ChooseLoginBackupSlot(folder, u"Giris"), slot(1));
    for (int n = 1; n <= 3; ++n) test::WriteText(slot(n), "x");
    const auto t = std::filesystem::file_time_type::clock::now();
    // Files written one after another may or may not get equal times, so the tie is set by hand.
    // With three equal times nothing is chosen and no backup is overwritten.
    for (int n = 1; n <= 3; ++n) std::filesystem::last_write_time(slot(n), t);
    EXPECT_EQ(ChooseLoginBackupSlot(folder, u"Giris"), std::nullopt) << "no slot strictly oldest";
    std::filesystem::last_write_time(slot(2), t - std::chrono::hours(1));
    EXPECT_EQ(ChooseLoginBackupSlot(folder, u"Giris"), slot(2));
    std::filesystem::remove(slot(3));
    // Slot 2 is still the oldest, but a missing slot comes first because using it overwrites
    // nothing.
    EXPECT_EQ(ChooseLoginBackupSlot(folder, u"Giris"), slot(3));
    // The slash in the name becomes an underscore, so the result stays a plain file name inside
    // the folder instead of leading out of it.
    EXPECT_EQ(ChooseLoginBackupSlot(folder, u"../x")->filename(), "ZembrikData_.._x_1.xml");
}

TEST(LoginBackupCopy, OnlyOfADatabaseReadWholeAndWithItsBytes)
{
    struct Case {
        const char* name;
        bool readable;
    } cases[] = {{"read whole", true}, {"unreadable", false}};
    for (const Case& c : cases) {
        test::TempWorkDir dir;
        // The session loads into the shared lists, so they are emptied before and after each case;
        // otherwise schools from the readable case could show up in the next one.
        FreeDatabase(Lists());
        const auto db = dir.path() / "db" / "ZembrikData.xml";
        std::filesystem::create_directories(db.parent_path());
        std::filesystem::create_directories(dir.path() / "backup");
        if (c.readable) {
            // A registry of its own builds the file, so the shared lists stay empty and the
            // session has to read the school from disk.
            ListRegistry source;
            source.followsUseMySchoolInfo = false;
            School* school = NewSchool();
            school->ScID = 3;
            school->Name = u"Deneme Lisesi";
            AppendSchool(source, school);
            ASSERT_TRUE(SaveDatabaseXml(source, db, DefaultStoreSecrets(), {}));
            FreeDatabase(source);
        } else {
            // The elements are never closed, so the file exists but cannot be read to its end.
            test::WriteText(db, "<ZembrikData><Schools><School>");
        }
        test::FakeService service;
        // Both cases end without a connection and return the same result. What tells them apart is
        // the messages shown and the files in the backup folder.
        service.reachable = false;
        LoginEnvironment env;
        env.paths = LoginPathsFor(dir.path());
        env.transport = service.transport();
        std::vector<StatusMessage> shown;
        env.status = [&shown](const StatusMessage& m) { shown.push_back(m); };
        LoginSession session(std::move(env));
        std::u16string reason;
        EXPECT_EQ(session.OnlineLogin(u"ali", u"pw", reason), LoginResult::LoginNoConnection) << c.name;
        if (!c.readable) {
            // Only the database's message, naming the file: the network is
            // not blamed for it.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text.number, kDatabaseReadFailedText.number);
            EXPECT_EQ(shown[0].args, std::vector<std::u16string>{db.u16string()});
        }
        std::vector<std::filesystem::path> copies;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "backup")) copies.push_back(e.path());
        if (c.readable) {
            ASSERT_EQ(copies.size(), 1u) << c.name;
            // The backup folder was empty, so slot 1 is chosen; the part of the name between the
            // two underscores is empty in this login.
            EXPECT_EQ(copies[0].filename(), "ZembrikData__1.xml");
            std::ifstream a(db, std::ios::binary), b(copies[0], std::ios::binary);
            const std::string original((std::istreambuf_iterator<char>(a)), {});
            const std::string copy((std::istreambuf_iterator<char>(b)), {});
            EXPECT_EQ(copy, original) << c.name;
            // The copy is what the lists would have been written as.
            const auto again = dir.path() / "again.xml";
            // Saving the loaded lists again must give the same bytes, which shows that the
            // database was read without loss and that the login left it in the lists.
            ASSERT_TRUE(SaveDatabaseXml(Lists(), again, DefaultStoreSecrets(), {}));
            std::ifstream g(again, std::ios::binary);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(g)), {}), copy);
        } else {
            EXPECT_TRUE(copies.empty()) << c.name;
        }
        FreeDatabase(Lists());
    }
}

} // namespace
} // namespace zembrik
