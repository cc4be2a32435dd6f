// The three settings files as they come from disk (the first byte picks the
// file): a read refuses a file or takes it, and what it takes saves into a
// file that reads back to the same save.

#include "fuzz_support.h"

#include "model/settings_files.h"

#include <cstdint>
#include <functional>
#include <string>

using namespace zembrik;

namespace {

// Read, build, read the build, build again: both builds are equal.
void SaveStable(const std::filesystem::path& path, const std::function<bool(const std::filesystem::path&)>& read,
                const std::function<std::string()>& build)
{
    if (!read(path)) return;
    const std::string first = build();
    const auto saved =
        fuzz::WriteScratchFile("saved.xml", reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
    fuzz::Check(read(saved), "a saved settings file reads again");
    fuzz::Check(build() == first, "a saved settings file saves the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const auto path = fuzz::WriteScratchFile("settings.xml", data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        AdjustmentInfo a{};
        SaveStable(
            path, [&](const auto& p) { return static_cast<bool>(ReadAdjustments(a, p)); },
            [&] { return BuildAdjustmentsXml(a); });
        break;
    }
    case 1: {
        AdjustmentInfo a{};
        ScannerImagesDirText folder;
        SaveStable(
            path, [&](const auto& p) { return static_cast<bool>(ReadScannerAdjustments(a, folder, p)); },
            [&] { return BuildScannerAdjustmentsXml(a, folder.view()); });
        break;
    }
    default: {
        UserSettingsRecord s{};
        const StoreSecrets secrets = DefaultStoreSecrets();
        SaveStable(
            path, [&](const auto& p) { return static_cast<bool>(ReadSettings(s, p, secrets, nullptr)); },
            [&] { return BuildSettingsXml(s); });
        break;
    }
    }
    return 0;
}
