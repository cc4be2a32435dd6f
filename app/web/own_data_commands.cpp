/*
 * Builds the download commands for the user's own data: each names its query, its debug copy and
 * the root element expected, and supplies a walkRoot that reads the reply. A walkRoot makes a walk
 * object, queues an effect that shares it, and then fills it from the XML. The effect changes the
 * lists when it is run later, and looks at the cancel flag at that moment, so a download cancelled
 * after parsing still changes nothing.
 */
#include "web/own_data_commands.h"

#include "web/own_exam_reply.h"
#include "web/own_school_reply.h"
#include "web/topic_tree_reply.h"

#include <memory>
#include <utility>

namespace zembrik {

namespace {

// An empty flag means the command cannot be cancelled.
bool Cancelled(const CancelFlag& flag) { return flag && flag->load(); }

} // namespace

DownloadCommand MyExamsDetailCommand(int updateStudents, int globalId, std::function<void(Exam*)> beforeRemove,
                                     CancelFlag cancelled)
{
    DownloadCommand c;
    c.cmd = "my_exams_detail";
    c.query = {{"update_students", std::to_string(updateStudents)}};
    // Without global_id the request covers all own exams; an id of 0 or less is left out rather
    // than sent.
    if (globalId >= 1) c.query.emplace_back("global_id", std::to_string(globalId));
    c.debugCopyName = "ReloadExamDetails_%s.xml";
    c.root = "MyExams";
    c.walkRoot = [beforeRemove = std::move(beforeRemove),
                  cancelled = std::move(cancelled)](const tinyxml2::XMLElement& root, DownloadWalk& walk) {
        // Shared ownership keeps the walk alive after walkRoot returns, until the queued effect
        // has used it.
        auto exams = std::make_shared<OwnExamsWalk>();
        // Added first, so that what came before a failure is applied.
        walk.effects.push_back([exams, beforeRemove, cancelled](ListRegistry& lists) {
            if (Cancelled(cancelled)) return false;
            // The effect reports a change only when at least one exam was affected, so an empty
            // reply counts as none.
            return ApplyOwnExamsWalk(lists, *exams, beforeRemove) > 0;
        });
        WalkOwnExamsReply(root, *exams);
        walk.refused = exams->refused;
        walk.succeeded = exams->succeeded;
    };
    return c;
}

DownloadCommand MySchoolDetailCommand(CancelFlag cancelled)
{
    DownloadCommand c;
    c.cmd = "my_school_detail";
    c.debugCopyName = "ReloadMySchoolDetails_%s.xml";
    c.root = "SchoolData";
    c.walkRoot = [cancelled = std::move(cancelled)](const tinyxml2::XMLElement& root, DownloadWalk& walk) {
        auto school = std::make_shared<OwnSchoolWalk>();
        // Queued before the walk, so a walk that throws still leaves an effect holding what was
        // read up to then.
        walk.effects.push_back([school, cancelled](ListRegistry& lists) {
            if (Cancelled(cancelled)) return false;
            return StageOwnSchoolWalk(lists, *school) > 0;
        });
        WalkOwnSchoolReply(root, *school);
        walk.refused = school->refused;
        walk.succeeded = school->succeeded;
    };
    return c;
}

DownloadCommand TopicTreeCommand(int updateStudents, std::u16string keyText, std::filesystem::path myTopicsPath,
                                 CancelFlag cancelled)
{
    DownloadCommand c;
    c.cmd = "topic_tree";
    c.query = {{"update_students", std::to_string(updateStudents)}};
    c.debugCopyName = "ReloadTopicTree_%s.xml";
    c.root = "TopicTreeData";
    c.walkRoot = [keyText = std::move(keyText), myTopicsPath = std::move(myTopicsPath),
                  cancelled = std::move(cancelled)](const tinyxml2::XMLElement& root, DownloadWalk& walk) {
        auto trees = std::make_shared<TopicTreesWalk>();
        walk.effects.push_back([trees, cancelled](ListRegistry& lists) {
            if (Cancelled(cancelled)) return false;
            // The id counter is raised even for an incomplete reply, while the trees themselves
            // are taken only from a complete one.
            RaiseNextId(lists.NextTopicTreeId, trees->maxItemId);
            if (trees->complete) TakeDownloadedTopicTrees(lists, trees->trees);
            return false;
        });
        WalkTopicTreesReply(root, keyText, myTopicsPath, *trees);
        walk.refused = trees->refused;
        walk.succeeded = trees->complete;
    };
    return c;
}

DownloadCommand CourseTreeCommand(CancelFlag cancelled)
{
    DownloadCommand c;
    c.cmd = "havremont_topic_tree";
    c.debugCopyName = "ReloadHavremontTopicTree_%s.xml";
    c.root = "HavremontCourseTreeData";
    c.walkRoot = [cancelled = std::move(cancelled)](const tinyxml2::XMLElement& root, DownloadWalk& walk) {
        auto course = std::make_shared<CourseTreeWalk>();
        walk.effects.push_back([course, cancelled](ListRegistry& lists) {
            // A refused, failed or partial reply adds nothing.
            if (Cancelled(cancelled) || !course->complete || !course->succeeded) return false;
            // The exchange empties the walk's pointer as the tree goes to the lists, so the walk
            // no longer refers to a tree it has given away.
            AppendDownloadedTopicTree(lists, std::exchange(course->tree, nullptr));
            return true;
        });
        WalkCourseTreeReply(root, *course);
        walk.refused = course->refused;
    };
    return c;
}

} // namespace zembrik
