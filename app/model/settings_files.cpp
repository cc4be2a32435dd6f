/*
 * Builds, saves and reads three XML settings files. For the two adjustment files, tables pair
 * element names with members of AdjustmentInfo, so writing and reading follow the same list. Each
 * reader fills a copy of the caller's record through a callback that ReadFile runs on every child
 * of the root, and assigns the copy back only on success. The password takes its own path:
 * SaveSettings hands it to the keyring after the file is written, and ReadSettings takes it from
 * the file's password element or else from the keyring.
 */
#include "model/settings_files.h"

#include "model/atomic_file.h"
#include "model/number_text.h"
#include "model/store_xml.h"
#include "model/xml_line_writer.h"

#include <array>
#include <exception>

namespace zembrik {

using tinyxml2::XMLElement;

namespace {

// Ties an element name to the member it fills, so that one loop can serve every integer of a file.
struct IntKey {
    std::string_view name;
    std::int32_t AdjustmentInfo::*field;
};

// The order here is the order of the elements written; reading goes by name. The array size must
// match the entries: one too few would still compile and leave an entry with an empty name and a
// null member pointer, which the writer would then use.
constexpr std::array<IntKey, 21> kAdjustmentKeys{{
    {"BrightRulerPos", &AdjustmentInfo::BrightRulerPos},
    {"BrightRulerPosBase", &AdjustmentInfo::BrightRulerPosBase},
    {"SuccReadCount", &AdjustmentInfo::SuccReadCount},
    {"DupDifference", &AdjustmentInfo::DupDifference},
    {"MinThMultPos", &AdjustmentInfo::MinThMultPos},
    {"AllowMaxStudentSent", &AdjustmentInfo::AllowMaxStudentSent},
    {"EmptyStdDevTh", &AdjustmentInfo::EmptyStdDevTh},
    {"MaxInitialPlotCount", &AdjustmentInfo::MaxInitialPlotCount},
    {"DebugMode", &AdjustmentInfo::DebugMode},
    {"AllowPercentageNets", &AdjustmentInfo::AllowPercentageNets},
    {"UseMySchoolInfo", &AdjustmentInfo::UseMySchoolInfo},
    {"topicTreeShowLevelStudents", &AdjustmentInfo::topicTreeShowLevelStudents},
    {"topicTreeShowLevelOthers", &AdjustmentInfo::topicTreeShowLevelOthers},
    {"subsectTreeShowLevelStudents", &AdjustmentInfo::subsectTreeShowLevelStudents},
    {"subsectTreeShowLevelOthers", &AdjustmentInfo::subsectTreeShowLevelOthers},
    {"showSubsects", &AdjustmentInfo::showSubsects},
    {"showStudentOrders", &AdjustmentInfo::showStudentOrders},
    {"showClassSchoolSuccess", &AdjustmentInfo::showClassSchoolSuccess},
    {"showSubjectAnalysis", &AdjustmentInfo::showSubjectAnalysis},
    {"showGraphics", &AdjustmentInfo::showGraphics},
    {"orderCalcMethod", &AdjustmentInfo::orderCalcMethod},
}};

// ScannerImagesDir stands between the fourth and the fifth.
constexpr std::array<IntKey, 8> kScannerKeys{{
    {"ScannerBrightRulerPos", &AdjustmentInfo::ScannerBrightRulerPos},
    {"ScannerBrightRulerPosBase", &AdjustmentInfo::ScannerBrightRulerPosBase},
    {"ScannerDupDifference", &AdjustmentInfo::ScannerDupDifference},
    {"ScannerKValue", &AdjustmentInfo::ScannerKValue},
    {"scannerFileK", &AdjustmentInfo::scannerFileK},
    {"formsEconoXDelta", &AdjustmentInfo::formsEconoXDelta},
    {"formsEconoYDelta", &AdjustmentInfo::formsEconoYDelta},
    {"OpenEndedKVal", &AdjustmentInfo::OpenEndedKVal},
}};

StoreResult Write(const std::filesystem::path& path, const std::string& text)
{
    return WriteFileAtomically(path, text);
}

// Runs `read` over the root's children when the root has the expected name.
template <class F>
StoreResult ReadFile(const std::filesystem::path& path, std::string_view rootName, F read)
{
    // A throw from loading or from `read` becomes a failure carrying its message. By then `read`
    // may have taken in some of the elements, which is why the callers let it fill a copy.
    try {
        tinyxml2::XMLDocument doc;
        LoadStoreDocument(doc, path);
        const XMLElement* root = doc.RootElement();
        // `read` has not run at this point, so the caller's copy still equals the record it came
        // from and assigning it back changes nothing.
        if (rootName != root->Name()) return StoreResult::success();
        for (const XMLElement* c = root->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) read(c);
    } catch (const std::exception& e) {
        return StoreResult::failure(e.what());
    }
    return StoreResult::success();
}

// Sets the member whose key matches the element's name and returns true, or returns false and
// leaves `a` alone. Both callers ignore the result, so an element of an unknown name is skipped
// without an error.
template <std::size_t N>
bool ReadIntKey(const std::array<IntKey, N>& keys, const XMLElement* c, AdjustmentInfo& a)
{
    std::string_view name = c->Name();
    for (const IntKey& k : keys) {
        if (k.name != name) continue;
        // The two form deltas go through a different parser from the other integers. Both names
        // stand in kScannerKeys only, so the test does not hold for a key of the adjustments
        // table.
        if (name == "formsEconoXDelta" || name == "formsEconoYDelta")
            a.*k.field = ParseIntLenient(StoreValue(c));
        else
            a.*k.field = StoreInt(c);
        return true;
    }
    return false;
}

} // namespace

std::string BuildAdjustmentsXml(const AdjustmentInfo& a)
{
    XmlLineWriter out;
    out.declaration();
    out.open("Ayarlar", 0);
    for (const IntKey& k : kAdjustmentKeys) out.integer(k.name, 1, a.*k.field);
    out.close("Ayarlar", 0);
    return out.take();
}

std::string BuildScannerAdjustmentsXml(const AdjustmentInfo& a, std::u16string_view scannerImagesDir)
{
    XmlLineWriter out;
    out.declaration();
    out.open("Ayarlar", 0);
    for (std::size_t i = 0; i < kScannerKeys.size(); ++i) {
        // Puts the directory after ScannerKValue and before scannerFileK. The place is fixed by
        // index, so a key added among the first four of the table would move it.
        if (i == 4) out.text("ScannerImagesDir", 1, scannerImagesDir);
        out.integer(kScannerKeys[i].name, 1, a.*kScannerKeys[i].field);
    }
    out.close("Ayarlar", 0);
    return out.take();
}

std::string BuildSettingsXml(const UserSettingsRecord& s)
{
    XmlLineWriter out;
    out.declaration();
    out.open("UserSettings", 0);
    out.integer("RememberSettings", 1, s.RememberSettings);
    out.integer("defaultTopicListItem", 1, s.defaultTopicListItem);
    out.integer("UpdateDataFromInternet", 1, s.UpdateDataFromInternet);
    out.text("username", 1, s.username.view());
    // The element is written without a value. When the file is read back, the empty text clears
    // the password and so opens the way to the keyring.
    out.plain("password", 1, {});
    out.text("DefaultLanguage", 1, s.DefaultLanguage.view());
    out.close("UserSettings", 0);
    return out.take();
}

StoreResult SaveAdjustments(const AdjustmentInfo& a, const std::filesystem::path& path)
{
    return Write(path, BuildAdjustmentsXml(a));
}

StoreResult SaveScannerAdjustments(const AdjustmentInfo& a, std::u16string_view scannerImagesDir,
                                   const std::filesystem::path& path)
{
    return Write(path, BuildScannerAdjustmentsXml(a, scannerImagesDir));
}

StoreResult SaveSettings(const UserSettingsRecord& s, const std::filesystem::path& path, SecretStore* keyring)
{
    StoreResult written = Write(path, BuildSettingsXml(s));
    // A failed write leaves the keyring as it was. The user name is the keyring account, so
    // without one there is nothing to keep or remove.
    if (!written || keyring == nullptr || s.username.empty()) return written;
    // A remembered user with an empty password meets neither branch, so an entry kept earlier
    // stays. The keyring's status is not looked at: the result tells of the file alone.
    if (s.RememberSettings != 0 && !s.password.empty())
        keyring->write(s.username.view(), s.password.view());
    else if (s.RememberSettings == 0)
        keyring->remove(s.username.view());
    return written;
}

StoreResult ReadAdjustments(AdjustmentInfo& a, const std::filesystem::path& path)
{
    // The copy starts from the present values, so a member whose element is absent from the file
    // keeps what it had.
    AdjustmentInfo read = a;
    StoreResult r = ReadFile(path, "Ayarlar", [&](const XMLElement* c) { ReadIntKey(kAdjustmentKeys, c, read); });
    if (r) a = read;
    return r;
}

StoreResult ReadScannerAdjustments(AdjustmentInfo& a, ScannerImagesDirText& scannerImagesDir,
                                   const std::filesystem::path& path)
{
    AdjustmentInfo read = a;
    ScannerImagesDirText dir = scannerImagesDir;
    StoreResult r = ReadFile(path, "Ayarlar", [&](const XMLElement* c) {
        if (std::string_view(c->Name()) == "ScannerImagesDir")
            dir.setUtf8(StoreValue(c));
        else
            ReadIntKey(kScannerKeys, c, read);
    });
    // The record and the directory change together or not at all.
    if (r) {
        a = read;
        scannerImagesDir = dir;
    }
    return r;
}

StoreResult ReadSettings(UserSettingsRecord& s, const std::filesystem::path& path, const StoreSecrets& secrets,
                         SecretStore* keyring)
{
    UserSettingsRecord read = s;
    // Tells an absent password element from an empty one: absent leaves the password that `s`
    // already holds, empty clears it.
    bool sawPassword = false;
    std::string passwordText;
    StoreResult r = ReadFile(path, "UserSettings", [&](const XMLElement* c) {
        std::string_view n = c->Name();
        if (n == "RememberSettings")
            read.RememberSettings = StoreInt(c);
        else if (n == "UpdateDataFromInternet")
            read.UpdateDataFromInternet = StoreInt(c);
        else if (n == "defaultTopicListItem")
            read.defaultTopicListItem = StoreInt(c);
        else if (n == "username")
            read.username.setUtf8(StoreValue(c));
        else if (n == "DefaultLanguage")
            read.DefaultLanguage.setUtf8(StoreValue(c));
        else if (n == "password") {
            sawPassword = true;
            // Only stored here and deciphered once the whole file has been read. If the element
            // occurs twice, the last one counts.
            passwordText = StoreValue(c);
        }
    });
    if (!r) return r;
    if (sawPassword) {
        if (passwordText.empty()) {
            read.password.clear();
        } else {
            // Only the file's one value runs through the key stream; text that
            // does not decipher gives no password.
            FieldCipher cipher(secrets.storePassPhrase);
            // Gives no value when the text does not decipher. The password then becomes empty, and
            // the keyring is asked below just as for an empty element.
            std::optional<std::u16string> plain = cipher.decryptString(passwordText);
            read.password = plain ? std::u16string_view(*plain) : std::u16string_view();
        }
    }
    // Tests the values just read, not those in `s`, so it has to follow the file. A password
    // deciphered above, or one kept because the file had no such element, goes before the
    // keyring's.
    if (read.password.empty() && keyring != nullptr && read.RememberSettings != 0 && !read.username.empty()) {
        SecretRead kept = keyring->read(read.username.view());
        // With any other status the password stays empty and the read still succeeds.
        if (kept.status == SecretStatus::Ok) read.password = kept.secret;
    }
    // The only place where `s` changes; the failure return above leaves it untouched.
    s = read;
    return StoreResult::success();
}

} // namespace zembrik
