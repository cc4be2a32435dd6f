#pragma once
// Downloaded topic trees into the program's trees: the maker's course tree
// (ItemID 1, GlobalID 0) into the local tree of that pair, a user's tree
// into the local tree of its GlobalID (1 or more); a tree with no local
// match is appended, under a fresh id when its own is 1 or taken. Then
// Topics.xml is written. UI thread.

#include "model/list_registry.h"
#include "model/store_status.h"

#include <filesystem>

namespace zembrik {

// The course tree as its download builds it.
bool IsCourseTopicTree(const TopicTree& tree);

struct TopicTreeMergeResult {
    // 1 merged and written, 3 the file was not written (the trees are merged in memory).
    int result = 3;
    std::string error;
};

// Moves DownloadedTopicTrees into TopicTrees (emptying it) and writes
// `topicsPath`. Reading the file back is the caller's.
TopicTreeMergeResult MergeDownloadedTopicTrees(ListRegistry& r, const std::filesystem::path& topicsPath);

} // namespace zembrik
