/*
 * Describes the schools, exams and exam details downloads as commands for the shared download
 * sequence. Each command's walkRoot creates a walk object, queues an effect that will apply it,
 * and only then fills it from the reply. The effect runs later, when the download is applied, and
 * does nothing if the cancel flag is set by then.
 */
#include "web/service_downloads.h"

namespace zembrik {

namespace {

// An empty flag means the download cannot be cancelled.
bool Cancelled(const CancelFlag& flag) { return flag && flag->load(); }

// Leaves cmd and debugCopyName empty; the two callers fill them in.
DownloadCommand ExamCommand(ExamsReader reader, std::function<void(Exam*)> beforeRemove, CancelFlag cancelled)
{
    DownloadCommand c;
    c.root = "ZembrikExams";
    c.walkRoot = [reader, beforeRemove = std::move(beforeRemove),
                  cancelled = std::move(cancelled)](const tinyxml2::XMLElement& root, DownloadWalk& walk) {
        auto exams = std::make_shared<ExamsWalk>();
        // Added first, so that what came before a failure is applied.
        walk.effects.push_back([exams, beforeRemove, cancelled](ListRegistry& lists) {
            if (Cancelled(cancelled)) return false;
            return ApplyExamsWalk(lists, *exams, beforeRemove) > 0;
        });
        WalkExamsReply(root, reader, *exams);
        walk.refused = exams->refused;
        walk.succeeded = exams->succeeded;
    };
    return c;
}

} // namespace

DownloadCommand SchoolsCommand(SchoolsReader reader, CancelFlag cancelled)
{
    DownloadCommand c;
    c.cmd = "schools";
    c.debugCopyName = reader == SchoolsReader::Login ? "Schools_%s.xml" : "ReloadSchools_%s.xml";
    c.root = "ZembrikSchools";
    c.walkRoot = [reader, cancelled = std::move(cancelled)](const tinyxml2::XMLElement& root, DownloadWalk& walk) {
        // Shared because std::function needs a copyable closure and SchoolsWalk cannot be copied.
        auto schools = std::make_shared<SchoolsWalk>();
        walk.effects.push_back([schools, cancelled](ListRegistry& lists) {
            if (Cancelled(cancelled)) return false;
            return StageSchoolsWalk(lists, *schools) > 0;
        });
        WalkSchoolsReply(root, reader, *schools);
        // Unlike exams, `succeeded` stays false, so a reply that stages no school ends as Refused.
        walk.refused = schools->refused;
    };
    return c;
}

DownloadCommand ExamsCommand(std::function<void(Exam*)> beforeRemove, CancelFlag cancelled)
{
    DownloadCommand c = ExamCommand(ExamsReader::Exams, std::move(beforeRemove), std::move(cancelled));
    c.cmd = "exams";
    c.debugCopyName = "Exams_%s.xml";
    return c;
}

DownloadCommand ExamDetailsCommand(int updateStudents, std::function<void(Exam*)> beforeRemove, CancelFlag cancelled)
{
    DownloadCommand c = ExamCommand(ExamsReader::Details, std::move(beforeRemove), std::move(cancelled));
    c.cmd = "exams_detail";
    c.query = {{"update_students", updateStudents != 0 ? "1" : "0"}};
    c.debugCopyName = "ReloadExamDetails_%s.xml";
    return c;
}

} // namespace zembrik
