/*
 * Gives the login tests a world of their own: cached users, a secret store, a service and a
 * language file, without network or system keyring. A test typically stores a cached user and
 * marker texts first, then hands the transport of the fake service and the keyring to the dialog.
 * The fake objects are held by reference from there on, so they have to outlive whatever uses
 * them, and a test may change or inspect them between two logins.
 */
#pragma once
// Small helpers of the shell tests: a cached user in the registry, a
// scripted service reply, a fixture language file.

#include "shell/login_session.h"

#include "model/cipher_text.h"
#include "model/list_registry.h"
#include "model/password_hash.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace zembrik::test {

// Keeps password hashing quick. The tests set the same count for the user store and for the
// session.
inline constexpr int kFastIterations = 1000;

// Takes the next id from the present count, so the first user in an empty list gets 1 and the
// second gets 2. The list holds the returned user; after ClearUsers the pointer must not be used.
inline User* AddCachedUser(std::u16string_view name, std::u16string_view password, int loginTime, int days,
                           int scanner = 1, int advanced = 1)
{
    User* u = NewUser();
    u->UserID = static_cast<int>(Lists().Users.count) + 1;
    u->UserName = name;
    u->Name = u"Deniz";
    u->Last = u"Yılmaz";
    u->Password = HashPassword(password, kFastIterations);
    u->UserType = 8;
    u->LoginTime = loginTime;
    u->LoginDuration = days;
    u->ScannerAuthorized = scanner;
    u->IsAdvancedUser = advanced;
    // As an online login leaves it: a save under a rights key seals it.
    u->RightsTrusted = true;
    AppendUser(Lists(), u);
    return u;
}

// A keyring in memory.
class MemoryKeyring : public SecretStore {
public:
    // An unknown account gives NotFound, while a stored empty secret still gives Ok, so callers
    // must look at the status and not at the text.
    SecretRead read(std::u16string_view account) override
    {
        auto it = secrets.find(std::u16string(account));
        if (it == secrets.end()) return {SecretStatus::NotFound, {}};
        return {SecretStatus::Ok, it->second};
    }
    SecretStatus write(std::u16string_view account, std::u16string_view secret) override
    {
        // Writing to an account that exists replaces its secret, so the number of entries counts
        // accounts and not writes.
        secrets[std::u16string(account)] = std::u16string(secret);
        return SecretStatus::Ok;
    }
    SecretStatus remove(std::u16string_view account) override
    {
        // Removing an account that is not there also reports Ok.
        secrets.erase(std::u16string(account));
        return SecretStatus::Ok;
    }
    std::map<std::u16string, std::u16string> secrets;
};

// A transport that answers every request with `xml`, enciphered as the
// service does, and keeps the URLs it was asked for.
struct FakeService {
    std::string xml;
    bool reachable = true;
    std::vector<std::string> urls;

    // The closure keeps a pointer to this object and reads xml and reachable at each call, so a
    // test can change them after the dialog is made. The URL is noted before the reachability
    // check, so failed requests count too.
    LoginTransport transport()
    {
        return [this](const std::string& url) {
            urls.push_back(url);
            if (!reachable) return TransportReply{false, {}, "unreachable"};
            return TransportReply{true, EncryptText(Utf8ToUtf16(xml)), {}};
        };
    }
};

inline std::string AcceptedReply(int scanner = 1, int advanced = 1)
{
    return "<ZembrikSession><Result>1</Result><Name>Ayşe</Name><Lastname>Kaya</Lastname>"
           "<Username>ayse</Username><UID>42</UID><UserType>3</UserType><SessionID>s3cr3t</SessionID>"
           "<ScannerAuthorized>" +
           std::to_string(scanner) + "</ScannerAuthorized><IsAdvancedUser>" + std::to_string(advanced) +
           "</IsAdvancedUser><LoginTime>1700000000</LoginTime><LoginDuration>30</LoginDuration></ZembrikSession>";
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // Makes the missing folders first, since opening the stream would not; an existing file is
    // replaced as a whole.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Language file with marker texts for the entries the shell names.
inline std::string MarkerLanguageFile(const std::string& mark)
{
    // Captions are told apart by their place, and each text ends in that place: mark "TR" at index
    // 16 of Message reads "TR-msg16". The loops include their upper bound, so 0 to 110 gives 111
    // messages. A test that expects an index beyond these needs a longer loop.
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Zembrik><Language><Form><Name>NoForm</Name>"
                    "<Object><Name>Message</Name>";
    for (int i = 0; i <= 110; ++i) s += "<Caption>" + mark + "-msg" + std::to_string(i) + "</Caption>";
    s += "</Object><Object><Name>MessageHdr</Name><Caption>" + mark + "-hdr</Caption></Object>";
    s += "<Object><Name>EditorCloseTexts</Name><Caption>" + mark + "-unstored</Caption></Object>";
    s += "<Object><Name>ListColumn</Name>";
    for (int i = 0; i <= 28; ++i) s += "<Caption>" + mark + "-col" + std::to_string(i) + "</Caption>";
    s += "</Object><Object><Name>UserTypeNames</Name>";
    for (int i = 0; i <= 8; ++i) s += "<Caption>" + mark + "-type" + std::to_string(i) + "</Caption>";
    s += "</Object><Object><Name>LoginLoadTexts</Name>";
    for (int i = 0; i <= 10; ++i) s += "<Caption>" + mark + "-load" + std::to_string(i) + "</Caption>";
    s += "</Object></Form><Form><Name>SplashScreenForm</Name><Caption>" + mark +
         "-login</Caption><Object><Name>WrongInputLabel</Name>";
    for (int i = 0; i <= 5; ++i) s += "<Caption>" + mark + "-wrong" + std::to_string(i) + "</Caption>";
    s += "</Object><Object><Name>LoginBtn</Name><Type>TButton</Type><Caption>" + mark +
         "-loginbtn</Caption></Object></Form><Form><Name>mainWin</Name><Caption>" + mark +
         "-main</Caption><Object><Name>ExamsTab</Name><Type>TTabSheet</Type><Caption>" + mark +
         "-exams</Caption></Object></Form></Language></Zembrik>";
    return s;
}

} // namespace zembrik::test
