#include "web/upload_actions.h"

namespace zembrik {

namespace {

UploadRules Rules(std::string root, bool numbers, ReasonRule reason)
{
    UploadRules r;
    r.root = std::move(root);
    if (numbers) r.numbers = {"GlobalID", "MHavremontEID", "MHavremontIID"};
    r.reason = reason;
    return r;
}

} // namespace

UploadRules ExamResultsRules() { return Rules("ZembrikExamResult", true, ReasonRule::NotRead); }
UploadRules WholeExamRules() { return Rules("ZembrikExamResult", false, ReasonRule::NotRead); }
UploadRules MyExamResultsRules() { return Rules("ZembrikExamResult", true, ReasonRule::Kept); }

UploadRules SchoolDataRules()
{
    UploadRules r = Rules("ZembrikSchoolData", false, ReasonRule::NotRead);
    r.idPairs = true;
    return r;
}

void KeepCarriedIds(Exam& exam, const UploadOutcome& outcome)
{
    if (outcome.GlobalID) exam.GlobalID = *outcome.GlobalID;
    if (outcome.MHavremontEID) exam.MHavremontEID = *outcome.MHavremontEID;
    if (outcome.MHavremontIID) exam.MHavremontIID = *outcome.MHavremontIID;
}

void MarkInstanceSent(ExamInstance& instance, std::u16string_view stamp)
{
    instance.SendStatus = 1;
    instance.STS = stamp;
}

bool StampCreator(Exam& exam, int globalIdBefore, const UploadOutcome& outcome, const User& user)
{
    if (globalIdBefore != 0 || !outcome.GlobalID || *outcome.GlobalID <= 0) return false;
    exam.CreatedBy = user.UserID;
    exam.CreatedSchoolId = user.ScID;
    exam.CreatedName = user.Name.view();
    exam.CreatedLastName = user.Last.view();
    return true;
}

void ApplyMyExamAcknowledged(Exam& exam, ExamInstance* instance, const UploadOutcome& outcome, const User& user,
                             std::u16string_view stamp)
{
    if (!outcome.acknowledged) return;
    StampCreator(exam, exam.GlobalID, outcome, user);
    KeepCarriedIds(exam, outcome);
    if (instance != nullptr) MarkInstanceSent(*instance, stamp);
}

void ApplyExamResultsAcknowledged(Exam& exam, ExamInstance& instance, const UploadOutcome& outcome,
                                  std::u16string_view stamp)
{
    if (!outcome.acknowledged) return;
    KeepCarriedIds(exam, outcome);
    MarkInstanceSent(instance, stamp);
}

int ApplySchoolIdPairs(ListRegistry& lists, const std::vector<UploadIdPair>& ids)
{
    int taken = 0;
    for (const UploadIdPair& p : ids) {
        if (p.LID <= 0 || p.GID <= 0) continue;
        int* gbId = nullptr;
        if (p.element == "SchoolIdInfo") {
            if (School* s = FindMySchool(lists, p.LID)) gbId = &s->GbID;
        } else if (p.element == "ClassIdInfo") {
            if (Class* c = FindMyClass(lists, p.LID)) gbId = &c->GbID;
        } else if (p.element == "TeacherIdInfo") {
            if (Teacher* t = FindMyTeacher(lists, p.LID)) gbId = &t->GbID;
        } else if (p.element == "StudentIdInfo") {
            if (Student* s = FindMyStudent(lists, p.LID)) gbId = &s->GbID;
        }
        if (gbId == nullptr) continue;
        *gbId = p.GID;
        ++taken;
    }
    return taken;
}

std::u16string ExamLabel(const Exam& exam)
{
    std::u16string label(exam.Info.view());
    if (const ExamInstance* first = exam.instances.head) {
        label += u' ';
        label += first->ITS.view();
    }
    return label;
}

} // namespace zembrik
