// A second database file merged into the database: into an empty one, then
// again into the result (every id now matches), with the own roster lists
// shown through the plain ones as on a single-school installation.

#include "fuzz_support.h"

#include "model/database_load.h"
#include "model/settings_records.h"

#include <cstdint>

using namespace zembrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = fuzz::WriteScratchFile("Other.xml", data, size);
    const StoreSecrets secrets = DefaultStoreSecrets();
    for (int useMySchoolInfo : {0, 1}) {
        Adjustments.UseMySchoolInfo = useMySchoolInfo;
        for (bool decipher : {true, false}) {
            DatabaseReadOptions options;
            options.decipher = decipher;
            options.now = 1700000000;
            ListRegistry r;
            if (useMySchoolInfo != 0) AliasMySchoolLists(r);
            if (!MergeDatabaseXml(r, path, secrets, nullptr, options)) continue;
            MergeDatabaseXml(r, path, secrets, nullptr, options);
        }
    }
    return 0;
}
