// The topic pairing file as it comes from disk: whatever it holds, a key
// takes only questions within it and topics the tree knows.

#include "fuzz_support.h"

#include "editors/pairing_file.h"

#include <cstdint>
#include <string_view>

using namespace zembrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PairingRead read =
        ReadPairingText(std::string_view(reinterpret_cast<const char*>(data), size), u"Soru", u"Konu");
    fuzz::Check(read.status == PairingRead::Read || read.lines.empty(), "lines only under a header");
    AnswerKey key{};
    key.Len = 40;
    const int taken = ApplyPairings(&key, read.lines, [](int id) { return id % 7 == 0 ? id : 0; });
    fuzz::Check(taken >= 0 && taken <= static_cast<int>(read.lines.size()), "no more taken than read");
    for (int i = 0; i < kMaxKeyQuestions; ++i)
        fuzz::Check(key.Topics[i] == 0 || (i < key.Len && key.Topics[i] % 7 == 0), "topics within the key");
    return 0;
}
