// Service replies reach about 100 KB; one request enciphers and one reply
// deciphers a text of that size.

#include "model/cipher_text.h"

#include <benchmark/benchmark.h>

#include <string>

static void BM_EncryptDecrypt100K(benchmark::State& state)
{
    std::u16string text;
    const std::u16string piece = u"<Student><Name>Çağla Işıl</Name><No>1234</No></Student>";
    while (text.size() < std::size_t{100} * 1024) text += piece;
    for (auto _ : state) {
        const std::string cipher = zembrik::EncryptText(text);
        const std::u16string back = zembrik::DecryptText(cipher);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_EncryptDecrypt100K)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
