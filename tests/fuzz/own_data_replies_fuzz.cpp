// A service reply walked as own exams, own school, topic trees and the
// course tree, applied to the lists and merged (own exams in full and
// narrowly, trees with their file written to the scratch folder).

#include "fuzz_support.h"
#include "model/own_exam_merges.h"
#include "model/store_secrets.h"
#include "model/topic_tree_merge.h"
#include "web/own_exam_reply.h"
#include "web/own_school_reply.h"
#include "web/service_endpoint.h"
#include "web/topic_tree_reply.h"

#include <cstdint>
#include <utility>

using namespace zembrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return 0;
    const tinyxml2::XMLElement& root = *doc.RootElement();
    static const std::u16string key = DefaultStoreSecrets().storePassPhrase;
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    for (bool full : {true, false}) {
        OwnExamsWalk exams;
        try {
            WalkOwnExamsReply(root, exams);
        } catch (const WebError&) {}
        ApplyOwnExamsWalk(lists, exams);
        try {
            MergeStagedMyExams(lists, full);
        } catch (const std::exception&) {}
    }
    OwnSchoolWalk school;
    try {
        WalkOwnSchoolReply(root, school);
    } catch (const WebError&) {}
    StageOwnSchoolWalk(lists, school);
    TopicTreesWalk trees;
    try {
        WalkTopicTreesReply(root, key, {}, trees);
    } catch (const WebError&) {}
    if (trees.complete) TakeDownloadedTopicTrees(lists, trees.trees);
    CourseTreeWalk course;
    try {
        WalkCourseTreeReply(root, course);
    } catch (const WebError&) {}
    if (course.complete && course.succeeded) AppendDownloadedTopicTree(lists, std::exchange(course.tree, nullptr));
    MergeDownloadedTopicTrees(lists, fuzz::ScratchFolder() / "Topics.xml");
    ClearTopicTrees(lists);
    ClearDownloadedExams(lists);
    FreeDatabase(lists);
    return 0;
}
