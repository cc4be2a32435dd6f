#pragma once
// The topic pairing file: a tab-separated text of question numbers and topic
// ids under a header of the two column titles of the language in use, which
// lets the pairing of one exam serve another on the same topic tree.

#include "model/exam_records.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

// Lines and fields longer than these are skipped when read.
inline constexpr std::size_t kPairingLineMax = 1000;
inline constexpr std::size_t kPairingFieldMax = 19;

// The header, then "question\ttopic" for every position of the key with a
// topic, CRLF line ends, UTF-8 without a byte-order mark.
std::string PairingFileText(const AnswerKey* key, std::u16string_view t9, std::u16string_view t10);
// 1 written, 3 failed.
int SavePairingFile(const std::filesystem::path& path, const AnswerKey* key, std::u16string_view t9,
                    std::u16string_view t10);

struct PairingLine {
    int question = 0;
    int topic = 0;
    friend bool operator==(const PairingLine&, const PairingLine&) = default;
};

struct PairingRead {
    enum Status { Read, Empty, NoHeader };
    Status status = Empty;
    // The data lines after the first header, as read; not yet checked
    // against a key or a tree.
    std::vector<PairingLine> lines;
};

// Reads the whole text (UTF-8, or UTF-16 after its byte-order mark).
PairingRead ReadPairingText(std::string_view bytes, std::u16string_view t9, std::u16string_view t10);

// The key's topics replaced by the lines whose question lies within the key
// and whose topic `nodeId` knows (it gives the node's id, 0 for none). TEs
// becomes 1 when a line was taken and is kept otherwise. Returns the count taken.
int ApplyPairings(AnswerKey* key, const std::vector<PairingLine>& lines, const std::function<int(int)>& nodeId);

enum class PairingLoad { Loaded, NoKey, Unreadable, Empty, NoHeader };
// The file is read and checked whole before the booklet's key changes; only a
// file with a header replaces its pairings.
PairingLoad LoadPairingFile(const std::filesystem::path& path, Exam* exam, int booklet, std::u16string_view t9,
                            std::u16string_view t10, const std::function<int(int)>& nodeId);

} // namespace zembrik
