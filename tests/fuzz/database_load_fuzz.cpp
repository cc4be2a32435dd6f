// The database file as it comes from disk, a backup or another installation:
// the load must refuse it or take it whole, and whatever it takes must save
// into a file that loads again and saves the same.

#include "fuzz_support.h"

#include "model/database_load.h"
#include "model/database_save.h"

#include <cstdint>
#include <string>

using namespace zembrik;

namespace {

void LoadAndReload(const std::filesystem::path& path, bool decipher)
{
    const StoreSecrets secrets = DefaultStoreSecrets();
    DatabaseReadOptions options;
    options.decipher = decipher;
    options.now = 1700000000;

    ListRegistry r;
    if (!ReadDatabaseXml(r, path, secrets, nullptr, options)) return;

    std::string text;
    try {
        DatabaseSaveOptions save;
        save.writeWhenEmpty = true;
        text = BuildDatabaseXml(r, secrets, nullptr, save);
    } catch (const std::exception&) {
        return; // refused to write (too large); the old file would stay
    }
    const auto again =
        fuzz::WriteScratchFile("saved.xml", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    ListRegistry reloaded;
    options.decipher = true;
    fuzz::Check(static_cast<bool>(ReadDatabaseXml(reloaded, again, secrets, nullptr, options)),
                "a saved database loads again");
    // Load, save, load, save: the two saves agree.
    DatabaseSaveOptions save;
    save.writeWhenEmpty = true;
    fuzz::Check(BuildDatabaseXml(reloaded, secrets, nullptr, save) == text, "a saved database saves the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("ZembrikData.xml", data, size);
    LoadAndReload(path, true);
    LoadAndReload(path, false);
    return 0;
}
