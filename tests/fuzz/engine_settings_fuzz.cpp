// The engine's settings files in db/ (one input serves as each of them):
// Adjustments.xml, ScannerAdjustments.xml and ServiceCipher.xml.

#include "fuzz_support.h"

#include "analysis/adjustment_settings.h"
#include "api/crypto_management.h"

#include <cstdint>

using namespace zembrik;
using namespace zembrik::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader below is given only the folder, so the files must be in place under these names
    // first.
    fuzz::WriteScratchFile("db/Adjustments.xml", data, size);
    fuzz::WriteScratchFile("db/ScannerAdjustments.xml", data, size);
    const auto cipherPath = fuzz::WriteScratchFile("db/ServiceCipher.xml", data, size);

    AdjustmentSettings settings;
    settings.readFiles((fuzz::ScratchFolder() / "db").string());
    // Zeroed first, and filled whatever readFiles made of the input.
    ADJUSTMENT_INFO copy{};
    settings.copyInfo(&copy);

    const CipherSettings cipher = CipherSettings::load(cipherPath.string());
    // Must hold for any input, including a file that is not XML at all.
    fuzz::Check(cipher.key.size() == 32 && cipher.iv.size() == 16, "the cipher settings keep usable sizes");
    return 0;
}
