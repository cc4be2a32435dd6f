/*
 * Writes two small settings files for a demo folder: a user list with one fully authorised user,
 * and the connection settings. The user goes through a local registry and the user store's save,
 * while the settings are printed as XML in memory and then written by the atomic file helper. Both
 * functions return an error text that is empty on success.
 */
#include "datagen/demo_user.h"

#include "model/atomic_file.h"
#include "model/list_registry.h"
#include "model/user_store.h"

#include <tinyxml2.h>

#include <utility>

namespace zembrik::datagen {

std::string WriteDemoUsers(const std::filesystem::path& file)
{
    ListRegistry lists;
    User* u = NewUser();
    u->UserID = 1;
    u->UserName = kDemoUserName;
    u->Password = kDemoPassword; // hashed by the save
    u->Name = u"Deniz";
    u->Last = u"Demir";
    u->UserType = 8;
    u->SchoolNo = u"100001";
    u->School = u"Zembrik Deneme Okulu";
    u->City = u"Ankara";
    u->LoginTime = kDemoLoginTime;
    u->LoginDuration = kDemoLoginDays;
    u->ExamAuthorized = u->ScreenAuthorized = u->MyExamAuthorized = u->ScannerAuthorized = 1;
    u->IsAdvancedUser = u->IsMasterUser = u->SendExamResultsAuthorized = u->SendMyExamResultsAuthorized = 1;
    AppendUser(lists, u);
    UserStoreOptions options;
    // The save gets the fixed login time as its current time, not the clock, so this input is the
    // same on each run.
    options.now = static_cast<std::uint32_t>(kDemoLoginTime);
    StoreResult r = SaveUsersXml(lists, file, DefaultStoreSecrets(), options);
    return r.ok ? std::string() : r.error;
}

std::string WriteDemoInternetConnections(const std::filesystem::path& file)
{
    tinyxml2::XMLPrinter printer;
    // No byte order mark, but an XML declaration.
    printer.PushHeader(false, true);
    printer.OpenElement("InternetConnections");
    // The values are std::string because PushText below needs a terminated C string, which a
    // string_view such as the host constant does not promise.
    const std::pair<const char*, std::string> values[] = {
        {"ProxyEnabled", "Disabled"},
        {"ProxyServer", ""},
        {"ProxyPort", "0"},
        {"ProxyAuthReq", "0"},
        {"ProxyUsername", ""},
        {"ProxyPassword", ""},
        {"Site", std::string(kDemoServiceHost)},
        {"URL", "qb/zembrik"},
    };
    for (const auto& [name, value] : values) {
        printer.OpenElement(name);
        printer.PushText(value.c_str());
        printer.CloseElement();
    }
    printer.CloseElement();
    // CStrSize() counts the terminating null, so one is taken off to keep that byte out of the
    // file.
    StoreResult r = WriteFileAtomically(file, std::string_view(printer.CStr(), printer.CStrSize() - 1));
    return r.ok ? std::string() : r.error;
}

} // namespace zembrik::datagen
