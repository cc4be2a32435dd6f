#pragma once
// The login's plain half: the request text, the reply reading, the offline
// check against the cached users and the backup slot of the login. No Qt,
// so batch mode and tests use it directly.

#include "model/list_registry.h"
#include "model/roster_records.h"
#include "model/store_status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

enum class LoginResult {
    LoginOk = 1,
    LoginRefused = 2,
    LoginNoConnection = 3,
    LoginDownloadFailed = 4,
};

inline constexpr std::u16string_view kProgramVersion = u"4.9.2.6";
// The login boxes take 39 characters; longer input is refused, not cut.
inline constexpr std::size_t kMaxLoginText = 39;

struct ReleaseOffer {
    std::u16string URL;
    std::u16string Version;
    std::u16string NotesURL;
    int Critical = 0;
    int Definite = 0;
    bool offered() const { return !URL.empty() && !Version.empty(); }
};

enum class ReplyOutcome {
    Accepted,
    Refused,
    // Not XML after deciphering, or a number that does not convert: the
    // service could not be understood, which counts as no connection.
    Unreadable,
};

struct ReplyReading {
    ReplyOutcome outcome = ReplyOutcome::Unreadable;
    ReleaseOffer release;
};

// Applies the reply's elements to `user` in document order. A root other
// than ZembrikSession refuses with `user` untouched; Result 0 refuses at
// once (elements after it are not read); no Result at all refuses too.
ReplyReading ReadLoginReply(std::string_view plainXml, User& user, std::u16string& reason);

std::u16string TrimmedText(std::u16string_view text);
// RFC 3986 unreserved characters stay, every other UTF-8 byte becomes %XX.
std::string PercentEncode(std::u16string_view text);
// "username=..&password=..&version=..&firstlogin=0[&utype=n]", values
// trimmed and percent-encoded, so a '&' in a password cannot add a key.
std::u16string BuildLoginQuery(std::u16string_view userName, std::u16string_view password, std::optional<int> userType);

// Unverified: under this run's rights key the cached record carries no seal
// that fits (edited in, or cached before the key): one online login renews it.
enum class OfflineOutcome { LoggedIn, Expired, NoMatch, Unverified };

// Valid while LoginTime + LoginDuration days lies strictly after `now`,
// computed in 64 bits.
bool OfflineStillValid(const User& user, std::int64_t now);

// The cached user of that exact name whose password hash matches (in
// constant time) is copied into `current`, hash and all; no match leaves
// `current` alone.
OfflineOutcome CheckOfflineLogin(const ListRegistry& lists, std::u16string_view userName, std::u16string_view password,
                                 std::int64_t now, User& current);

// The user type's name from the language file, the built-in name when the
// file has none, and an empty text for a type outside 0 to 8.
std::u16string UserTypeName(int userType);

// The backup slot of a login: the first of the three that does not exist,
// else the one strictly older than both others, else none.
std::optional<std::filesystem::path> ChooseLoginBackupSlot(const std::filesystem::path& backupFolder,
                                                           std::u16string_view label);

inline constexpr UiTextRef kUserTypeNameText0{"NoForm", "UserTypeNames", 0};
inline constexpr UiTextRef kBackupLabelText{"NoForm", "MiscItems", 12};

} // namespace zembrik
