// Adjustments.xml, ScannerAdjustments.xml, Settings.xml and the developer
// value of DebugMode.

#include "analysis/adjustment_settings.h"
#include "db_test_support.h"
#include "model/developer_mode.h"
#include "model/settings_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace zembrik {
namespace {

using test::Encipher;
using test::ReadBytes;
using test::WriteBytes;

// A keyring in memory; `answer` stands for a keyring that is missing or fails.
class FakeKeyring : public SecretStore {
public:
    SecretStatus answer = SecretStatus::Ok;
    std::map<std::u16string, std::u16string> kept;
    int calls = 0;

    SecretRead read(std::u16string_view account) override
    {
        ++calls;
        // A set failure wins over whatever is in kept, so a test can make the keyring fail without
        // emptying it.
        if (answer != SecretStatus::Ok) return {answer, {}};
        auto it = kept.find(std::u16string(account));
        if (it == kept.end()) return {SecretStatus::NotFound, {}};
        return {SecretStatus::Ok, it->second};
    }
    SecretStatus write(std::u16string_view account, std::u16string_view secret) override
    {
        ++calls;
        if (answer == SecretStatus::Ok) kept[std::u16string(account)] = secret;
        return answer;
    }
    SecretStatus remove(std::u16string_view account) override
    {
        ++calls;
        // Erasing an account that was never kept still answers Ok.
        if (answer == SecretStatus::Ok) kept.erase(std::u16string(account));
        return answer;
    }
};

// Fills the record through a pointer to its first 29 32-bit integers, so it relies on the fields
// lying there without gaps. Every third value is lowered by 300, giving -200, 107, 114, -179 and
// so on up to 296. All 29 differ and none is 0, so a swapped, skipped or unsigned field shows up
// in a comparison.
AdjustmentInfo Distinct()
{
    AdjustmentInfo a{};
    auto* v = reinterpret_cast<std::int32_t*>(&a);
    for (int i = 0; i < 29; ++i) v[i] = 100 + i * 7 - (i % 3 == 0 ? 300 : 0);
    return a;
}

// Compares raw bytes, so a field added to the record is covered without a change here; this needs
// a record without padding.
bool Same(const AdjustmentInfo& a, const AdjustmentInfo& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(AdjustmentFiles, RoundTripAllValuesAndTheEngineReadsThemAlike)
{
    test::TempWorkDir dir;
    std::filesystem::create_directories(dir.path() / "db");
    AdjustmentInfo a = Distinct();
    a.DebugMode = kDeveloperDebugMode; // kept as it is whatever the build
    ASSERT_TRUE(SaveAdjustments(a, dir.path() / "db/Adjustments.xml"));
    ASSERT_TRUE(SaveScannerAdjustments(a, u"/srv/taramalar & <eski>", dir.path() / "db/ScannerAdjustments.xml"));

    // The record starts at zero and both reads fill the same one. Since Distinct holds no zero,
    // equality with the saved record shows that its values came back from one file or the other.
    AdjustmentInfo back{};
    ScannerImagesDirText imagesDir;
    ASSERT_TRUE(ReadAdjustments(back, dir.path() / "db/Adjustments.xml"));
    ASSERT_TRUE(ReadScannerAdjustments(back, imagesDir, dir.path() / "db/ScannerAdjustments.xml"));
    EXPECT_TRUE(Same(a, back));
    EXPECT_EQ(back.subsectTreeShowLevelOthers, a.subsectTreeShowLevelOthers);
    EXPECT_EQ(back.DebugMode, kDeveloperDebugMode);
    EXPECT_EQ(imagesDir, u"/srv/taramalar & <eski>");

    engine::AdjustmentSettings engine;
    // The engine is given only the folder, so the two files must have been saved there under the
    // names it looks for.
    engine.readFiles((dir.path() / "db").string());
    AdjustmentInfo seen = engine.info();
    // The engine does not know subsectTreeShowLevelOthers.
    seen.subsectTreeShowLevelOthers = a.subsectTreeShowLevelOthers;
    EXPECT_TRUE(Same(a, seen));
    EXPECT_EQ(engine.imagesDir(), "/srv/taramalar & <eski>");
}

TEST(AdjustmentFiles, TheFileLayoutIsTheOneBothProgramsRead)
{
    AdjustmentInfo a{};
    SetDefaultAdjustments(a);
    const std::string text = BuildAdjustmentsXml(a);
    // A result of 0 from rfind with start position 0 means the text begins with exactly these
    // lines, which also pins the default values 50 and 25.
    EXPECT_EQ(
        text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Ayarlar>\n\t<BrightRulerPos>50</BrightRulerPos>\n"
                   "\t<BrightRulerPosBase>25</BrightRulerPosBase>\n",
                   0),
        0u);
    EXPECT_NE(text.find("\t<subsectTreeShowLevelOthers>1</subsectTreeShowLevelOthers>\n\t<showSubsects>"),
              std::string::npos);
    EXPECT_NE(text.find("\t<showSubjectAnalysis>1</showSubjectAnalysis>\n\t<showGraphics>1</showGraphics>\n"
                        "\t<orderCalcMethod>0</orderCalcMethod>\n</Ayarlar>\n"),
              std::string::npos);
    // The images folder is text among integers, and its place between ScannerKValue and
    // scannerFileK is part of the layout.
    const std::string scanner = BuildScannerAdjustmentsXml(a, u"s");
    EXPECT_NE(scanner.find("\t<ScannerKValue>0</ScannerKValue>\n\t<ScannerImagesDir>s</ScannerImagesDir>\n"
                           "\t<scannerFileK>0</scannerFileK>\n"),
              std::string::npos);
}

// A read must take all of a file or nothing. In the second case BrightRulerPos is a good 5, but
// the 12x after it fails the read, so the 5 must not reach the record either. A wrong root or
// names in another case are no error: the read succeeds and finds nothing to take.
TEST(AdjustmentFiles, AFaultyFileChangesNothing)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "Adjustments.xml";
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"not XML", "<Ayarlar><BrightRulerPos>", false},
        {"bad integer after good ones",
         "<Ayarlar><BrightRulerPos>5</BrightRulerPos><DupDifference>12x</DupDifference></Ayarlar>", false},
        {"empty integer", "<Ayarlar><DebugMode></DebugMode></Ayarlar>", false},
        {"wrong root", "<Settings><BrightRulerPos>5</BrightRulerPos></Settings>", true},
        {"names in other case", "<Ayarlar><brightrulerpos>5</brightrulerpos><DEBUGMODE>1</DEBUGMODE></Ayarlar>", true},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        // A fresh record for each case, so that a value left by one file cannot hide in the check
        // of the next.
        AdjustmentInfo a = Distinct();
        EXPECT_EQ(bool(ReadAdjustments(a, path)), c.ok) << c.name;
        EXPECT_TRUE(Same(a, Distinct())) << c.name;
    }
    AdjustmentInfo a = Distinct();
    EXPECT_FALSE(ReadAdjustments(a, dir.path() / "missing.xml"));
    EXPECT_TRUE(Same(a, Distinct()));
}

TEST(AdjustmentFiles, KeysReadInOrderAndMissingKeysStay)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "ScannerAdjustments.xml";
    // The two formsEcono deltas are read leniently: leading space is skipped, reading stops at the
    // first character that is no digit, and text without a number gives 0. ScannerKValue stands
    // twice, and the later 4 wins over the 3.
    WriteBytes(path, "<Ayarlar><formsEconoXDelta> -12ab</formsEconoXDelta><formsEconoYDelta>zz</formsEconoYDelta>"
                     "<ScannerKValue>3</ScannerKValue><ScannerKValue>4</ScannerKValue></Ayarlar>");
    AdjustmentInfo a = Distinct();
    ScannerImagesDirText imagesDir;
    imagesDir = u"kept";
    ASSERT_TRUE(ReadScannerAdjustments(a, imagesDir, path));
    EXPECT_EQ(a.formsEconoXDelta, -12);
    EXPECT_EQ(a.formsEconoYDelta, 0);
    EXPECT_EQ(a.ScannerKValue, 4);
    // Neither scannerFileK nor the images folder is in the file, so both keep what they held
    // before the call.
    EXPECT_EQ(a.scannerFileK, Distinct().scannerFileK);
    EXPECT_EQ(imagesDir, u"kept");

    // scannerFileK is read strictly, unlike the deltas: 12ab fails the whole read, and the 9 that
    // came before it is not taken, so ScannerKValue stays 4.
    WriteBytes(path, "<Ayarlar><ScannerKValue>9</ScannerKValue><scannerFileK>12ab</scannerFileK></Ayarlar>");
    EXPECT_FALSE(ReadScannerAdjustments(a, imagesDir, path));
    EXPECT_EQ(a.ScannerKValue, 4);
}

TEST(DeveloperMode, TheDeveloperValueCountsOnlyInADeveloperBuild)
{
    struct Case {
        std::int32_t debugMode;
        bool developerBuild;
        bool granted;
    } cases[] = {
        {kDeveloperDebugMode, true, true},
        {kDeveloperDebugMode, false, false},
        {1, true, false},
        {0, true, false},
        {0, false, false},
    };
    for (auto c : cases) EXPECT_EQ(DeveloperModeGranted(c.debugMode, c.developerBuild), c.granted) << c.debugMode;
    AdjustmentInfo a{};
    a.DebugMode = kDeveloperDebugMode;
    // Compared with DeveloperBuild() rather than a fixed value, so the test holds in either kind
    // of build.
    EXPECT_EQ(DeveloperModeActive(a), DeveloperBuild());
    a.DebugMode = 1;
    EXPECT_FALSE(DeveloperModeActive(a));
}

// Settings with RememberSettings on, the state in which a save hands the password to the keyring.
// The name and password hold letters outside ASCII and the name an ampersand, so both UTF-8
// conversion and XML escaping are exercised.
UserSettingsRecord Remembered()
{
    UserSettingsRecord s;
    s.RememberSettings = 1;
    s.defaultTopicListItem = 3;
    s.UpdateDataFromInternet = 1;
    s.username.setUtf8("öğretmen&1");
    s.password.setUtf8("Çok gizli");
    s.DefaultLanguage.setUtf8("en");
    return s;
}

TEST(SettingsFile, ThePasswordGoesToTheKeyringNeverToTheFile)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "Settings.xml";
    FakeKeyring keyring;
    ASSERT_TRUE(SaveSettings(Remembered(), path, &keyring));
    const std::string file = ReadBytes(path);
    // The password element is still written, but empty.
    EXPECT_NE(file.find("\t<password></password>\n"), std::string::npos);
    EXPECT_NE(file.find("\t<username>öğretmen&amp;1</username>\n"), std::string::npos);
    // The keyring account is the plain user name, not the escaped form that stands in the file.
    EXPECT_EQ(keyring.kept[u"öğretmen&1"], u"Çok gizli");

    UserSettingsRecord back;
    // The file's password is empty, so the one read back can only come from the keyring, looked up
    // by the user name in the file.
    ASSERT_TRUE(ReadSettings(back, path, DefaultStoreSecrets(), &keyring));
    EXPECT_EQ(back.password, u"Çok gizli");
    EXPECT_EQ(back.username, u"öğretmen&1");
    EXPECT_EQ(back.DefaultLanguage, u"en");
    EXPECT_EQ(back.defaultTopicListItem, 3);
    EXPECT_EQ(back.RememberSettings, 1);
    EXPECT_EQ(back.UpdateDataFromInternet, 1);

    // Not remembered any more: the keyring lets it go.
    UserSettingsRecord forget = Remembered();
    forget.RememberSettings = 0;
    ASSERT_TRUE(SaveSettings(forget, path, &keyring));
    EXPECT_TRUE(keyring.kept.empty());
}

// A keyring that is absent or fails must not fail the save or the read. The other settings go
// through, and the password is lost rather than written to the file as a fallback.
TEST(SettingsFile, WithoutAWorkingKeyringThePasswordIsNotKept)
{
    for (SecretStatus answer : {SecretStatus::Unavailable, SecretStatus::Failed}) {
        test::TempWorkDir dir;
        const auto path = dir.path() / "Settings.xml";
        FakeKeyring keyring;
        keyring.answer = answer;
        ASSERT_TRUE(SaveSettings(Remembered(), path, &keyring));
        // Searches for the ASCII part of the password, which would show up whatever was done to
        // its first letter.
        EXPECT_EQ(ReadBytes(path).find("gizli"), std::string::npos);
        EXPECT_NE(ReadBytes(path).find("<password></password>"), std::string::npos);
        UserSettingsRecord back;
        ASSERT_TRUE(ReadSettings(back, path, DefaultStoreSecrets(), &keyring));
        EXPECT_EQ(back.password, u"");
        EXPECT_EQ(back.username, u"öğretmen&1"); // the user name is kept
    }
    test::TempWorkDir dir;
    // A null keyring is allowed and behaves like one that does not work.
    ASSERT_TRUE(SaveSettings(Remembered(), dir.path() / "Settings.xml", nullptr));
    UserSettingsRecord back;
    ASSERT_TRUE(ReadSettings(back, dir.path() / "Settings.xml", DefaultStoreSecrets(), nullptr));
    EXPECT_EQ(back.password, u"");
}

TEST(SettingsFile, AnOlderFilesEncipheredPasswordMovesToTheKeyringAtTheNextSave)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "Settings.xml";
    const std::string older = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UserSettings>\n"
                              "\t<RememberSettings>1</RememberSettings>\n\t<username>veli</username>\n"
                              "\t<password>{E:eski parola}</password>\n\t<DefaultLanguage>tr</DefaultLanguage>\n"
                              "</UserSettings>\n";
    // Enciphered with the same pass phrase that the read below receives; with another one the
    // password could not be recovered.
    WriteBytes(path, Encipher(older, DefaultStoreSecrets().storePassPhrase));
    FakeKeyring keyring;
    UserSettingsRecord s;
    // The keyring is still empty here, so the password has to come from the file.
    ASSERT_TRUE(ReadSettings(s, path, DefaultStoreSecrets(), &keyring));
    EXPECT_EQ(s.password, u"eski parola");
    ASSERT_TRUE(SaveSettings(s, path, &keyring));
    EXPECT_EQ(keyring.kept[u"veli"], u"eski parola");
    EXPECT_EQ(ReadBytes(path).find("<password></password>") != std::string::npos, true);

    // Without a keyring the older password is dropped at the save.
    WriteBytes(path, Encipher(older, DefaultStoreSecrets().storePassPhrase));
    UserSettingsRecord t;
    ASSERT_TRUE(ReadSettings(t, path, DefaultStoreSecrets(), nullptr));
    // This save empties the file's password with nowhere else to put it, so the read into u finds
    // none, while the user name survives.
    ASSERT_TRUE(SaveSettings(t, path, nullptr));
    UserSettingsRecord u;
    ASSERT_TRUE(ReadSettings(u, path, DefaultStoreSecrets(), nullptr));
    EXPECT_EQ(u.password, u"");
    EXPECT_EQ(u.username, u"veli");
}

TEST(SettingsFile, FaultyFilesChangeNothing)
{
    test::TempWorkDir dir;
    const auto path = dir.path() / "Settings.xml";
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"wrong root", "<Ayarlar><username>x</username></Ayarlar>", true},
        {"bad integer", "<UserSettings><username>x</username><RememberSettings>yes</RememberSettings></UserSettings>",
         false},
        {"not XML", "<UserSettings>", false},
        {"names in other case", "<UserSettings><UserName>x</UserName><Password>abc</Password></UserSettings>", true},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        // The record starts with a name and a password, so a partly applied file is noticed. In
        // the bad integer case the username x is read before the faulty value and must still be
        // dropped.
        UserSettingsRecord s = Remembered();
        EXPECT_EQ(bool(ReadSettings(s, path, DefaultStoreSecrets(), nullptr)), c.ok) << c.name;
        EXPECT_EQ(s.username, u"öğretmen&1") << c.name;
        EXPECT_EQ(s.password, u"Çok gizli") << c.name;
    }
    // A password that is not a cipher text gives no password, and no error.
    WriteBytes(path, "<UserSettings><password>%%%</password></UserSettings>");
    // The record begins with a password, so the empty result shows that an unreadable one clears
    // it, whereas the files above, which gave no usable password element, left it alone.
    UserSettingsRecord s = Remembered();
    EXPECT_TRUE(ReadSettings(s, path, DefaultStoreSecrets(), nullptr));
    EXPECT_EQ(s.password, u"");
}

} // namespace
} // namespace zembrik
