#pragma once
// The topic tree reply (cmd=topic_tree): enciphered chunks of the user's
// trees, deciphered and joined in reply order into a text of the Topics.xml
// form, which is kept as MyTopics.xml and read into trees. The maker's
// course tree reply (cmd=havremont_topic_tree): grades, courses and their
// items built into the course tree. Both built on the client's worker; the
// trees reach DownloadedTopicTrees on the UI thread only when the whole
// reply was read and accepted.

#include "model/list_registry.h"

#include <tinyxml2.h>

#include <filesystem>
#include <string>

namespace zembrik {

struct TopicTreesWalk {
    RecordList<TopicTree> trees;
    // The largest chunk ItemId read (0: none); raises NextTopicTreeId.
    int maxItemId = 0;
    std::u16string joined; // the joined text, as UTF-16 until it is whole
    bool refused = false;
    bool haveData = false;
    bool complete = false; // read whole and accepted

    TopicTreesWalk() = default;
    TopicTreesWalk(const TopicTreesWalk&) = delete;
    TopicTreesWalk& operator=(const TopicTreesWalk&) = delete;
    ~TopicTreesWalk();
};

// Walks the "TopicTreeData" root; throws WebError on a bad number, a chunk
// that does not decipher, chunks out of sequence, or a joined text that
// does not read whole. `myTopicsPath` (may be empty) receives the joined
// text.
void WalkTopicTreesReply(const tinyxml2::XMLElement& root, std::u16string_view keyText,
                         const std::filesystem::path& myTopicsPath, TopicTreesWalk& out);

// The course tree of one reply: ItemID 1, GlobalID 0, "Havremont".
struct CourseTreeWalk {
    TopicTree* tree = nullptr;
    bool refused = false;
    bool succeeded = false; // a non-zero Result
    bool complete = false;

    CourseTreeWalk() = default;
    CourseTreeWalk(const CourseTreeWalk&) = delete;
    CourseTreeWalk& operator=(const CourseTreeWalk&) = delete;
    ~CourseTreeWalk();
};

inline constexpr std::u16string_view kCourseTreeName = u"Havremont";

// Walks the "HavremontCourseTreeData" root; throws WebError on a bad number.
void WalkCourseTreeReply(const tinyxml2::XMLElement& root, CourseTreeWalk& out);

} // namespace zembrik
