/*
 * Turns the outcome of an upload into changes to the records, and builds the reply rules that
 * decide what the exchange keeps for that outcome. The results uploads go through an Apply
 * function that does nothing unless the outcome is acknowledged, then copies the carried ids and
 * marks the instance sent. The school upload goes through ApplySchoolIdPairs, which has no such
 * test itself, so its caller must check the acknowledgement first. Pairs it refuses come back in
 * the result for RefusedIdPairsNote to put into words.
 */
#include "web/upload_actions.h"

#include "model/number_text.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"

#include <map>
#include <utility>

namespace zembrik {

namespace {

constexpr UiTextRef kRefusedIdsText{"NoForm", "ImportDetails", 45, "ds"};

// With numbers false the list of kept names stays empty, so the outcome's three optionals stay
// empty too and KeepCarriedIds changes nothing.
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
    // Presence is tested, not value: an absent id leaves the old one, while a carried 0 would be
    // stored.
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
    // With 0 before and 57 carried the user becomes the creator; with 12 before, or nothing
    // carried, the creator fields stay as they are.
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
    // Must come before KeepCarriedIds: it reads exam.GlobalID as the value before the upload, and
    // once the new id is stored the exam would no longer look like a first upload.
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

SchoolIdPairsApplied ApplySchoolIdPairs(ListRegistry& lists, const std::vector<UploadIdPair>& ids)
{
    SchoolIdPairsApplied out;
    // Per kind, the record that holds each service id, kept up to date as
    // the pairs are applied.
    std::map<std::pair<std::string, int>, const void*> holders;
    auto note = [&](const char* element, const auto& list) {
        for (const auto* r = list.head; r != nullptr; r = r->next)
            if (r->GbID > 0) holders.emplace(std::make_pair(std::string(element), r->GbID), r);
    };
    note("SchoolIdInfo", lists.MySchools);
    note("ClassIdInfo", lists.MyClasses);
    note("TeacherIdInfo", lists.MyTeachers);
    note("StudentIdInfo", lists.MyStudents);
    for (const UploadIdPair& p : ids) {
        if (p.LID <= 0 || p.GID <= 0) continue;
        int* gbId = nullptr;
        const void* record = nullptr;
        auto take = [&](auto* found) {
            if (found == nullptr) return;
            gbId = &found->GbID;
            record = found;
        };
        if (p.element == "SchoolIdInfo") {
            take(FindMySchool(lists, p.LID));
        } else if (p.element == "ClassIdInfo") {
            take(FindMyClass(lists, p.LID));
        } else if (p.element == "TeacherIdInfo") {
            take(FindMyTeacher(lists, p.LID));
        } else if (p.element == "StudentIdInfo") {
            take(FindMyStudent(lists, p.LID));
        }
        // Neither an unknown element name nor a local id without a record sets the pointer.
        if (gbId == nullptr) continue;
        const auto key = std::make_pair(p.element, p.GID);
        // A record that already holds this very id is not refused; it is written again and counted
        // as taken.
        if (auto held = holders.find(key); held != holders.end() && held->second != record) {
            out.refused.push_back(p);
            continue;
        }
        // Frees the record's old id for later pairs. If student 12 holds 500, the pairs 12: 600
        // then 13: 500 both succeed; in the reverse order 13: 500 is refused.
        holders.erase(std::make_pair(p.element, *gbId));
        holders[key] = record;
        *gbId = p.GID;
        ++out.taken;
    }
    return out;
}

std::u16string RefusedIdPairsNote(const std::vector<UploadIdPair>& refused)
{
    std::u16string pairs;
    for (const UploadIdPair& p : refused) {
        // Picks the kind's word among texts 41 to 44; students come before teachers here, and
        // teachers are the fallback.
        const int kind = p.element == "SchoolIdInfo"    ? 0
                         : p.element == "ClassIdInfo"   ? 1
                         : p.element == "StudentIdInfo" ? 2
                                                        : 3;
        if (!pairs.empty()) pairs += u", ";
        pairs += GetText("NoForm", "ImportDetails", 41 + kind) + u" " + FormatIntU(p.LID) + u": " + FormatIntU(p.GID);
    }
    return FormatUiText(GetText(kRefusedIdsText), {static_cast<std::int64_t>(refused.size()), pairs});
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
