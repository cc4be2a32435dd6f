// Users.xml as it comes from disk: the read refuses it or takes its users,
// and what it takes saves into a file that reads back to the same save.

#include "fuzz_support.h"

#include "model/user_store.h"

#include <cstdint>
#include <string>

using namespace zembrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("Users.xml", data, size);
    const StoreSecrets secrets = DefaultStoreSecrets();
    ListRegistry r;
    if (!ReadUsersXml(r, path, secrets, nullptr)) return 0;
    const std::string first = BuildUsersXml(r, secrets, 1700000000);
    const auto saved =
        fuzz::WriteScratchFile("saved.xml", reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
    ListRegistry again;
    fuzz::Check(static_cast<bool>(ReadUsersXml(again, saved, secrets, nullptr)), "a saved user store reads again");
    fuzz::Check(BuildUsersXml(again, secrets, 1700000000) == first, "a saved user store saves the same");
    for (const User* u = again.Users.head; u != nullptr; u = u->next) fuzz::Check(u->UserID >= 1, "user ids");
    return 0;
}
