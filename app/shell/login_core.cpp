/*
 * Holds the login rules that need no window: building the request's query, reading the service's
 * XML reply into a user, and deciding an offline login from a cached user. The reply reader fills
 * the caller's record while it walks the elements, so the outcome has to be looked at before the
 * record is used. The offline check works the other way and copies the cached user only after
 * password and seal have passed. Two further helpers name a user type and pick one of three backup
 * files.
 */
#include "shell/login_core.h"

#include "model/password_hash.h"
#include "model/ui_text_tables.h"
#include "model/user_rights_seal.h"
#include "model/utf.h"

#include <tinyxml2.h>

#include <array>
#include <charconv>
#include <cstring>
#include <system_error>

namespace zembrik {
namespace {

// The whole text must be one number. from_chars skips no blanks and takes no plus sign, so "12"
// and "-3" pass, while " 12", "+12", "12a", an empty text and a value beyond 64 bits fail.
bool ParseInt(const char* text, std::int64_t& out)
{
    if (text == nullptr) return false;
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && ptr != text;
}

std::u16string ElementText(const tinyxml2::XMLElement* e)
{
    const char* t = e->GetText();
    return t ? Utf8ToUtf16(t) : std::u16string();
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// Reads one integer element into `field`; false when it does not convert.
template <typename T>
bool ReadNumber(const tinyxml2::XMLElement* e, T& field)
{
    // Read into a local first, so an element that does not convert leaves `field` as it was.
    std::int64_t v = 0;
    if (!ParseInt(e->GetText(), v)) return false;
    field = static_cast<T>(v);
    return true;
}

// Elements with other names are passed over. An empty Critical or Definite counts as 0, but one
// with text that is no number fails, and ReadLoginReply then calls the whole reply unreadable.
bool ReadRelease(const tinyxml2::XMLElement* release, ReleaseOffer& offer)
{
    for (const auto* c = release->FirstChildElement(); c; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        if (name == "URL")
            offer.URL = ElementText(c);
        else if (name == "Version")
            offer.Version = ElementText(c);
        else if (name == "NotesURL")
            offer.NotesURL = ElementText(c);
        else if (name == "Critical" || name == "Definite") {
            int& field = name == "Critical" ? offer.Critical : offer.Definite;
            const char* t = c->GetText();
            if (t == nullptr || *t == '\0')
                field = 0;
            else if (!ReadNumber(c, field))
                return false;
        }
    }
    return true;
}

} // namespace

// A reply that does not parse, or whose Result is no number, returns with the outcome `reading`
// started with. Fields are stored as their elements come, so a refusal or a bad number later on
// leaves the earlier ones filled in `user`.
ReplyReading ReadLoginReply(std::string_view plainXml, User& user, std::u16string& reason)
{
    ReplyReading reading;
    tinyxml2::XMLDocument doc;
    if (plainXml.empty() || doc.Parse(plainXml.data(), plainXml.size()) != tinyxml2::XML_SUCCESS) return reading;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr) return reading;
    if (std::string_view(root->Name()) != "ZembrikSession") {
        reading.outcome = ReplyOutcome::Refused;
        return reading;
    }
    bool sawResult = false;
    for (const auto* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string_view name = e->Name();
        bool ok = true;
        // At most 199 UTF-16 units are kept; a shorter text comes through whole.
        if (name == "Reason")
            reason = ElementText(e).substr(0, 199);
        else if (name == "Result") {
            std::int64_t v = 0;
            if (!ParseInt(e->GetText(), v)) return reading;
            // Zero ends the walk at once, so `reason` is filled only by a Reason element that came
            // earlier. Other numbers, negative ones included, count as success.
            if (v == 0) {
                reading.outcome = ReplyOutcome::Refused;
                return reading;
            }
            sawResult = true;
        } else if (name == "Name")
            user.Name = ElementText(e);
        else if (name == "Lastname")
            user.Last = ElementText(e);
        else if (name == "Username")
            user.UserName = ElementText(e);
        else if (name == "UID")
            ok = ReadNumber(e, user.UserID);
        else if (name == "UserType")
            ok = ReadNumber(e, user.UserType);
        else if (name == "Position")
            ok = ReadNumber(e, user.Position);
        else if (name == "SubjectArea")
            ok = ReadNumber(e, user.SubjectArea);
        else if (name == "NationalID")
            user.NatID = ElementText(e);
        else if (name == "SessionID")
            user.SessionID = ElementText(e);
        else if (name == "School")
            user.School = ElementText(e);
        else if (name == "SchoolID")
            ok = ReadNumber(e, user.ScID);
        else if (name == "SchoolNo")
            user.SchoolNo = ElementText(e);
        else if (name == "ClassID")
            ok = ReadNumber(e, user.CID);
        else if (name == "GradeID")
            ok = ReadNumber(e, user.GradeID);
        else if (name == "City")
            user.City = ElementText(e);
        else if (name == "CityID")
            ok = ReadNumber(e, user.CityID);
        else if (name == "Town")
            user.Town = ElementText(e);
        else if (name == "TownID")
            ok = ReadNumber(e, user.TownID);
        else if (name == "ScreenAuthorized")
            ok = ReadNumber(e, user.ScreenAuthorized);
        else if (name == "MyExamAuthorized")
            ok = ReadNumber(e, user.MyExamAuthorized);
        else if (name == "SendExamResultsAuthorized")
            ok = ReadNumber(e, user.SendExamResultsAuthorized);
        else if (name == "SendMyExamResultsAuthorized")
            ok = ReadNumber(e, user.SendMyExamResultsAuthorized);
        else if (name == "IsAdvancedUser")
            ok = ReadNumber(e, user.IsAdvancedUser);
        else if (name == "IsMasterUser")
            ok = ReadNumber(e, user.IsMasterUser);
        else if (name == "ExamAuthorized")
            ok = ReadNumber(e, user.ExamAuthorized);
        else if (name == "ScannerAuthorized")
            ok = ReadNumber(e, user.ScannerAuthorized);
        else if (name == "LoginTime")
            ok = ReadNumber(e, user.LoginTime);
        else if (name == "LoginDuration")
            ok = ReadNumber(e, user.LoginDuration);
        else if (name == "NewRelease")
            ok = ReadRelease(e, reading.release);
        // `ok` turns false only through a number or the release block. One such failure spoils the
        // reply even after a good Result.
        if (!ok) {
            reading.outcome = ReplyOutcome::Unreadable;
            return reading;
        }
    }
    // A reply under the right root but without a Result counts as refused.
    reading.outcome = sawResult ? ReplyOutcome::Accepted : ReplyOutcome::Refused;
    return reading;
}

// Blanks inside the text stay. For a text of blanks alone the first loop runs to the end, the
// second stops at once on e > b, and the result is empty.
std::u16string TrimmedText(std::u16string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return std::u16string(text.substr(b, e - b));
}

std::string PercentEncode(std::u16string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works on UTF-8 bytes, not characters: "ş" becomes %C5%9F and a blank %20. The bytes must be
    // unsigned, since a negative char would index outside kHex.
    for (unsigned char c : Utf16ToUtf8(text)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Encoding turns a "&" or "=" inside a value into %26 or %3D, so it cannot split the query. The
// finished text is pure ASCII, and utype appears only when a type was given.
std::u16string BuildLoginQuery(std::u16string_view userName, std::u16string_view password, std::optional<int> userType)
{
    std::string q = "username=" + PercentEncode(TrimmedText(userName)) +
                    "&password=" + PercentEncode(TrimmedText(password)) + "&version=" + PercentEncode(kProgramVersion) +
                    "&firstlogin=0";
    if (userType) q += "&utype=" + std::to_string(*userType);
    return Utf8ToUtf16(q);
}

bool OfflineStillValid(const User& user, std::int64_t now)
{
    // The duration is in days and is widened before the multiplication, so the product is not
    // bound by the field's own width. A login at 1000 lasting 1 day ends at 87400, and at that
    // very second it has already expired.
    const std::int64_t until = std::int64_t{user.LoginTime} + std::int64_t{user.LoginDuration} * 86400;
    return until > now;
}

// An unknown name, an empty password and a wrong one all give NoMatch. A user whose rights are not
// trusted passes only when there is neither a rights key nor a seal. `current` is written once
// these checks are through, so it is filled for Expired as well as for LoggedIn.
OfflineOutcome CheckOfflineLogin(const ListRegistry& lists, std::u16string_view userName, std::u16string_view password,
                                 std::int64_t now, User& current)
{
    const User* cached = FindUserByName(lists, userName);
    if (cached == nullptr || password.empty() || !VerifyPassword(password, cached->Password.view()))
        return OfflineOutcome::NoMatch;
    // A seal that cannot be checked (no keyring) is as good as a wrong one.
    if (!cached->RightsTrusted && (!UserRightsKey().empty() || !cached->Seal.empty()))
        return OfflineOutcome::Unverified;
    current = *cached;
    // The copy brought along the links of the cached list; cleared, they cannot lead from the
    // current user into that list.
    current.next = nullptr;
    current.prev = nullptr;
    return OfflineStillValid(current, now) ? OfflineOutcome::LoggedIn : OfflineOutcome::Expired;
}

std::u16string UserTypeName(int userType)
{
    static const std::array<std::u16string_view, 9> kDefaults{u"Yok",  u"Sistem", u"Bayi",   u"Öğretmen", u"Öğrenci",
                                                              u"Veli", u"Aday",   u"Editör", u"Yönetici"};
    // The bounds match the nine defaults, which stand in when the text table has no entry. Other
    // types give an empty name.
    if (userType < 0 || userType > 8) return {};
    std::u16string text = GetText(kUserTypeNameText0.form, kUserTypeNameText0.object, userType);
    return text.empty() ? std::u16string(kDefaults[static_cast<std::size_t>(userType)]) : text;
}

// Takes the first of three numbered files that does not exist yet, and otherwise the one strictly
// older than both others: times 5, 3 and 9 pick the second. A tie for the oldest gives none.
std::optional<std::filesystem::path> ChooseLoginBackupSlot(const std::filesystem::path& backupFolder,
                                                           std::u16string_view label)
{
    std::u16string clean(label);
    // A separator in the label would lead into another folder, so "A/B" becomes "A_B" and the
    // first file ZembrikData_A_B_1.xml.
    for (char16_t& c : clean)
        if (c == u'/' || c == u'\\' || c < 0x20) c = u'_';
    std::array<std::filesystem::path, 3> paths;
    std::array<std::filesystem::file_time_type, 3> times;
    for (int n = 0; n < 3; ++n) {
        paths[n] = backupFolder /
                   std::filesystem::path(u"ZembrikData_" + clean + u"_" + static_cast<char16_t>(u'1' + n) + u".xml");
        std::error_code ec;
        if (!std::filesystem::exists(paths[n], ec)) return paths[n];
        times[n] = std::filesystem::last_write_time(paths[n], ec);
        // Without all three times the oldest cannot be told, so no file is offered for
        // overwriting.
        if (ec) return std::nullopt;
    }
    for (int n = 0; n < 3; ++n)
        if (times[n] < times[(n + 1) % 3] && times[n] < times[(n + 2) % 3]) return paths[n];
    return std::nullopt;
}

} // namespace zembrik
