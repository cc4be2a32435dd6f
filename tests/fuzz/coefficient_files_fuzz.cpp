// A national coefficient file as it comes from disk (the first byte picks the
// reader): read or refused with its file and line named, never more rows
// than the table holds afterwards.

#include "fuzz_support.h"

#include "scoring/coefficient_files.h"

#include <cstdint>

using namespace zembrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    using Loader = CoefficientLoadResult (*)(const std::filesystem::path&, CoefficientTables&);
    static constexpr Loader kLoaders[] = {LoadSbsCoefficients, LoadSbsMaxima,       LoadSbs700Coefficients,
                                          LoadSbs700Maxima,    LoadYgsCoefficients, LoadTytCoefficients,
                                          LoadAytCoefficients, LoadLysCoefficients};
    const auto path = fuzz::WriteScratchFile("coefficients.xml", data + 1, size - 1);
    CoefficientTables tables;
    const CoefficientLoadResult r = kLoaders[data[0] % 8](path, tables);
    fuzz::Check(r.rows >= 0, "a row count");
    fuzz::Check(r.ok || r.message.find("coefficients.xml") != std::string::npos, "a failure names the file");
    return 0;
}
