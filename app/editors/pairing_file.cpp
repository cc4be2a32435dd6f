/*
 * Turns one booklet's pairing into tab-separated text and back. Reading has two stages: the text
 * first becomes plain number pairs, with no regard to key or tree, and then the pairs that fit are
 * written into the key's Topics. The reader finds its columns by the two titles passed in, so they
 * must match those in the file. A load stops at the first failure, and its last step is the one
 * that changes the key.
 */
#include "editors/pairing_file.h"

#include "model/atomic_file.h"
#include "model/number_text.h"
#include "model/utf.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zembrik {

namespace {

AnswerKey* KeyOfSet(Exam* exam, int set)
{
    for (AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

std::u16string Decode(std::string_view bytes)
{
    // Starts behind the two mark bytes and takes whole pairs, so an odd last byte is dropped.
    // Little-endian 31 00 gives 0x0031, the digit 1.
    auto utf16 = [&](bool little) {
        std::u16string out;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
            out.push_back(static_cast<char16_t>(lo | (hi << 8)));
        }
        return out;
    };
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return utf16(true);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return utf16(false);
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return Utf8ToUtf16(bytes);
}

// Control characters count as blank along with the space, so Trim also removes tabs and carriage
// returns.
bool Blank(char16_t c) { return c <= u' '; }

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

// 0 stands for any field that is no usable number; ApplyPairings later drops such a line. The
// upper bound keeps the cast within int.
int FieldValue(std::u16string_view field)
{
    std::int64_t value = 0;
    if (!ParseIntStrict(Utf16ToUtf8(Trim(field)), value) || value < 0 || value > 1'000'000'000) return 0;
    return static_cast<int>(value);
}

// Moves `at` just behind the next tab; false when there is none.
bool PassTab(std::u16string_view line, std::size_t& at)
{
    const std::size_t tab = line.find(u'\t', at);
    if (tab == std::u16string_view::npos) return false;
    at = tab + 1;
    return true;
}

} // namespace

std::string PairingFileText(const AnswerKey* key, std::u16string_view t9, std::u16string_view t10)
{
    std::string text = Utf16ToUtf8(t9) + "\t" + Utf16ToUtf8(t10) + "\r\n";
    if (key == nullptr) return text;
    // Topics counts from 0 and the file from 1: Topics[4] = 12 is written as "5\t12". A null key
    // leaves the header alone.
    for (int i = 0; i < KeyLength(*key); ++i)
        if (key->Topics[i] > 0) text += FormatInt(i + 1) + "\t" + FormatInt(key->Topics[i]) + "\r\n";
    return text;
}

int SavePairingFile(const std::filesystem::path& path, const AnswerKey* key, std::u16string_view t9,
                    std::u16string_view t10)
{
    return WriteFileAtomically(path, PairingFileText(key, t9, t10)) ? 1 : 3;
}

PairingRead ReadPairingText(std::string_view bytes, std::u16string_view t9, std::u16string_view t10)
{
    PairingRead out;
    const std::u16string text = Decode(bytes);
    // Blank text keeps the default status Empty; from here on NoHeader holds until a line with
    // both titles is met.
    if (Trim(text).empty()) return out;
    out.status = PairingRead::NoHeader;
    std::size_t k1 = 0, k2 = 0;
    bool header = false;
    std::size_t begin = 0;
    while (begin < text.size()) {
        // A line ends at a line feed or a bell; a last line without one counts too.
        std::size_t end = begin;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\a') ++end;
        const std::u16string_view line = std::u16string_view(text).substr(begin, end - begin);
        begin = end + 1;
        // An empty first title would be found at the start of each line, so with one no line is
        // taken and the status stays NoHeader.
        if (line.size() > kPairingLineMax || t9.empty()) continue;
        const std::size_t p9 = line.find(t9);
        if (p9 != std::u16string_view::npos) {
            const std::size_t p10 = line.find(t10);
            if (t10.empty() || p10 == std::u16string_view::npos) continue;
            // k1 is the number of tabs before the first title, k2 the number from there to the
            // second. A header "N\tQ\tX\tT" with the titles Q and T gives k1 = 1 and k2 = 2; the
            // data line "a\t5\tb\t12" then yields question 5 and topic 12.
            k1 += static_cast<std::size_t>(
                std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(p9), u'\t'));
            if (p10 > p9)
                k2 += static_cast<std::size_t>(std::count(line.begin() + static_cast<std::ptrdiff_t>(p9),
                                                          line.begin() + static_cast<std::ptrdiff_t>(p10), u'\t'));
            header = true;
            out.status = PairingRead::Read;
            continue;
        }
        if (!header) continue;
        std::size_t at = 0;
        bool ok = true;
        for (std::size_t i = 0; i < k1 && ok; ++i) ok = PassTab(line, at);
        if (!ok) continue;
        const std::size_t firstEnd = line.find(u'\t', at);
        if (firstEnd == std::u16string_view::npos) continue;
        const std::u16string_view first = line.substr(at, firstEnd - at);
        // Stays on the tab that ends the first field, because k2 counted that tab too; stepping
        // past it would read one column too far.
        at = firstEnd;
        for (std::size_t i = 0; i < k2 && ok; ++i) ok = PassTab(line, at);
        if (!ok) continue;
        // The second field ends at a carriage return, or with the line.
        const std::size_t cr = line.find(u'\r', at);
        const std::u16string_view second = line.substr(at, cr == std::u16string_view::npos ? cr : cr - at);
        // An overlong field drops the line, whereas an unreadable number is kept as 0.
        if (Trim(first).size() > kPairingFieldMax || Trim(second).size() > kPairingFieldMax) continue;
        out.lines.push_back({FieldValue(first), FieldValue(second)});
    }
    return out;
}

int ApplyPairings(AnswerKey* key, const std::vector<PairingLine>& lines, const std::function<int(int)>& nodeId)
{
    // Clearing comes first, so a question without a taken line ends with no topic. If a question
    // is repeated, the last taken line wins, yet each one adds to the count.
    std::fill(key->Topics, key->Topics + KeyLength(*key), 0);
    int taken = 0;
    for (const PairingLine& l : lines) {
        if (l.question <= 0 || l.topic <= 0 || l.question > KeyLength(*key)) continue;
        // Without a lookup function no line is taken, and the topics stay cleared.
        const int id = nodeId ? nodeId(l.topic) : 0;
        if (id <= 0) continue;
        key->Topics[l.question - 1] = id;
        key->TEs = 1;
        ++taken;
    }
    return taken;
}

PairingLoad LoadPairingFile(const std::filesystem::path& path, Exam* exam, int booklet, std::u16string_view t9,
                            std::u16string_view t10, const std::function<int(int)>& nodeId)
{
    AnswerKey* key = KeyOfSet(exam, booklet);
    if (key == nullptr) return PairingLoad::NoKey;
    std::ifstream in(path, std::ios::binary);
    if (!in) return PairingLoad::Unreadable;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return PairingLoad::Unreadable;
    const PairingRead read = ReadPairingText(bytes, t9, t10);
    if (read.status == PairingRead::Empty) return PairingLoad::Empty;
    if (read.status == PairingRead::NoHeader) return PairingLoad::NoHeader;
    // The count is not passed on: Loaded is returned even when no line fitted, and the booklet
    // then has no pairings.
    ApplyPairings(key, read.lines, nodeId);
    return PairingLoad::Loaded;
}

} // namespace zembrik
