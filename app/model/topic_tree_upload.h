#pragma once
// Topic trees on the web service: a tree travels as one text in the form of
// a Topics.xml tree element, cut into pieces of 16384 UTF-16 units; each
// piece is enciphered on its own (RC4 keyed by the SHA-1 of the store pass
// phrase, a fresh key stream per piece, Base64) and sent in a body of its
// own. The download joins the deciphered pieces back.

#include "model/store_status.h"
#include "model/topic_trees.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

inline constexpr std::size_t kTopicChunkUnits = 16384;

// The tree's text, as UTF-16.
std::u16string TopicTreeText(const TopicTree& tree, bool forceUnlock);

// One piece, enciphered and decoded with a fresh key stream.
std::string EncipherTopicChunk(std::u16string_view piece, std::u16string_view keyText);
// Blanks count as "+" (the service may send them so); empty when the text
// does not decipher into whole UTF-16 units.
std::optional<std::u16string> DecipherTopicChunk(std::string_view cipherText, std::u16string_view keyText);

struct TopicTreeUpload {
    std::vector<std::string> texts; // UTF-8 bodies in chunk order; empty when building failed
    StoreResult result = StoreResult::success();
};

// Body k of n around an enciphered piece.
std::string BuildTopicTreeUploadChunk(const TopicTree& tree, bool forceUnlock, std::string_view cipherPiece, int n,
                                      int k);

// The tree's bodies: floor(length / 16384) + 1 of them (so a text of
// exactly 16384 units ends with an empty piece). Each body goes to
// "TopicTreeData_<k>_<n>.xml" in `logFolder`, for the user's eyes only.
TopicTreeUpload BuildTopicTreeUploadBodies(const TopicTree& tree, bool forceUnlock, std::u16string_view keyText,
                                           const std::filesystem::path& logFolder);

} // namespace zembrik
