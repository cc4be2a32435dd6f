#pragma once
// Topics.xml: every topic tree of the program in one file of the db folder,
// written at close and read after a login. A read builds fresh trees and
// takes them over only when the whole file was read; a file that cannot be
// read is moved aside, so that no later save writes over it.

#include "model/list_registry.h"
#include "model/store_status.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace zembrik {

// The file text of the trees, deleted ones included, in list order.
std::string BuildTopicsXml(const RecordList<TopicTree>& trees);

// An empty list writes nothing (the file keeps what it holds); otherwise the
// text replaces the file through a temporary file.
StoreResult SaveTopicsXml(const ListRegistry& r, const std::filesystem::path& path);

// Reads the file into `trees` (which the caller frees); `maxItemId` gets the
// largest ItemID read (0 when none). A topic whose id an earlier topic of its
// tree has is merged into that one: its sub-topics go under it, and
// `repeatedIds` (when given) counts the topics merged. Throws StoreReadError.
void ReadTopicTrees(const std::filesystem::path& path, RecordList<TopicTree>& trees, int& maxItemId,
                    int* repeatedIds = nullptr);

// Reads a text of the file's form into `trees`; on failure `trees` is
// freed and emptied. Throws StoreReadError.
void ReadTopicTreesText(std::string_view text, RecordList<TopicTree>& trees);

struct TopicsLoadOptions {
    // The time that names a moved-aside file; 0 takes the clock.
    std::time_t now = 0;
};

struct TopicsLoadResult {
    StoreResult result;
    // Where an unreadable file went (empty when it stayed or was read).
    std::filesystem::path movedAside;
    // Topics merged into an earlier one of their id, and the copy of the
    // file as it was read (empty when none was made).
    int repeatedIds = 0;
    std::filesystem::path keptCopy;
};

// Replaces TopicTrees with the file's trees; NextTopicTreeId becomes one
// more than the larger of 1 and the largest ItemID read. On failure the live
// trees and the counter stay, the status shows the path followed by
// ("NoForm", "Message", 33), and the file is renamed to
// "Topics_unreadable_YYYYMMDD_HHMMSS.xml" beside it. When topics with a
// repeated id were merged, the file is copied to
// "Topics_repeated_ids_YYYYMMDD_HHMMSS.xml" before any save can change it,
// and the status shows the copy's path followed by ("NoForm",
// "TopicStoreTexts", 0), or the file's own path followed by entry 1 when no
// copy could be made.
TopicsLoadResult LoadTopicsXml(ListRegistry& r, const std::filesystem::path& path, const StatusSink& status,
                               const TopicsLoadOptions& options = {});

// The tree to show after the trees changed: the one of `currentId` unless it
// is missing or deleted, else the first tree not deleted, whose id then goes
// to `currentId` and `defaultItem`. Null when every tree is deleted or none
// is left.
TopicTree* ReselectCurrentTopicTree(const ListRegistry& r, int& currentId, int& defaultItem);

inline constexpr UiTextRef kTopicsUnreadableText{"NoForm", "Message", 33};
inline constexpr UiTextRef kTopicsRepeatedIdsKeptText{"NoForm", "TopicStoreTexts", 0};
inline constexpr UiTextRef kTopicsRepeatedIdsText{"NoForm", "TopicStoreTexts", 1};

} // namespace zembrik
