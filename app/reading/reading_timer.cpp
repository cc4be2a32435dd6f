/*
 * Turns queued camera reads into pupils' sheets, or into an answer key while the key editor reads
 * one. Each timer event checks that the window's selections allow reading, drops reads tagged with
 * another sitting, and waits until enough reads are queued to confirm one. A confirmed read goes
 * either to the key fields or to Handle, which finds the pupil, refuses a mismatch, and then
 * stores, merges or asks about a blank sheet. The queue, the debounce state and PreviousRead
 * outlive an event, so its outcome depends on the events before it.
 */
#include "reading/reading_timer.h"

#include "model/list_registry.h"
#include "model/record_copies.h"
#include "model/ui_text_tables.h"
#include "reading/camera_result_text.h"
#include "reading/camera_sheet_merge.h"
#include "scoring/scanner_sheet.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace zembrik {

ReadingBlock ReadingBlockOf(const ReadingContext& c)
{
    // Key reading needs no exam, pupil list or reading tab, so it is settled before those are
    // checked.
    if (c.keyEditorOpen && c.keyReadingEnabled) return ReadingBlock::None;
    const bool ready = (c.catalogueInstance != nullptr || c.ownInstance != nullptr) &&
                       (c.catalogueExam != nullptr || c.ownExam != nullptr) && c.studentRowIds != nullptr &&
                       !c.studentRowIds->empty() && c.readingTabActive;
    if (!ready) return ReadingBlock::NotReady;
    // Tested after readiness, so SchoolNeeded is reported only when the conditions above already
    // hold.
    if (c.school == nullptr && c.ownExam != nullptr) return ReadingBlock::SchoolNeeded;
    return ReadingBlock::None;
}

ExamInstance* ReadingInstance(const ReadingContext& c)
{
    // The own exam decides even when its instance is null: the result is then null, not the
    // catalogue's sitting.
    return c.ownExam != nullptr ? c.ownInstance : c.catalogueInstance;
}

namespace {

int RowOfStudent(const std::vector<int>& rowIds, int sid)
{
    const auto it = std::find(rowIds.begin(), rowIds.end(), sid);
    return it != rowIds.end() ? static_cast<int>(it - rowIds.begin()) + 1 : -1;
}

} // namespace

ReadPupil FindReadPupil(const ListRegistry& lists, int number, const School* school, const std::vector<int>& rowIds)
{
    ReadPupil pupil;
    std::optional<int> schoolId;
    if (school != nullptr) {
        schoolId = school->ScID;
    } else {
        for (const Student* s = lists.Students.head; s != nullptr; s = s->next) {
            // With pupils numbered 120 listed from schools 3 and 5, the second one sets
            // sharedNumber and no student is returned. If the one from school 5 is not listed he
            // is skipped here, and school 3 is taken.
            if (s->ZembrikID != number || RowOfStudent(rowIds, s->SID) < 1) continue;
            if (schoolId && *schoolId != s->ScID) {
                pupil.sharedNumber = true;
                return pupil;
            }
            schoolId = s->ScID;
        }
        if (!schoolId) return pupil;
    }
    // The school found reads as if it had been chosen.
    pupil.student = FindStudentByNumber(lists, number, *schoolId);
    // With a chosen school the list has not been consulted yet, so a pupil can be found and still
    // get row -1.
    if (pupil.student != nullptr) pupil.row = RowOfStudent(rowIds, pupil.student->SID);
    return pupil;
}

bool ReadingTimer::ReadScansTimerTimer(const ReadingContext& context)
{
    const bool keyMode = context.keyEditorOpen && context.keyReadingEnabled;
    if (!keyMode && !ReadingPossible(context)) return false;
    if (!keyMode) {
        const ExamInstance* chosen = ReadingInstance(context);
        // Reads without a sitting stay in the queue. One tagged with another sitting would
        // otherwise end up in the instance chosen now.
        std::erase_if(queue, [chosen](const CameraRead& r) { return r.sitting != nullptr && r.sitting != chosen; });
    }
    // Whatever SuccReadCount holds, 1 to 3 reads are required: 0 acts as 1 and 10 as 3.
    const int n = std::clamp(SuccReadCount, 1, 3);
    if (static_cast<int>(queue.size()) < n) {
        debounce.IdenticalReadCount = 0;
        return false;
    }
    try {
        std::optional<CameraRead> accepted = DebounceReads(queue, n, debounce);
        if (!accepted) {
            feedback_.ShowReadGuidanceMessage();
            return false;
        }
        const bool newSheet = TakeNewSheetFlag(*accepted, debounce);
        // An open key editor keeps the read away from pupils' sheets, even when key reading is
        // off.
        if (context.keyEditorOpen) {
            if (context.keyReadingEnabled && keyFields != nullptr) {
                keys.Apply(*accepted, *keyFields);
                feedback_.SetGauge(true);
                feedback_.PlayBlipSound();
                feedback_.SetGaugeProgress(100);
            }
            return true;
        }
        Handle(context, std::move(*accepted), newSheet);
    } catch (const std::exception&) {
        // An exception from confirming, key filling or storing ends as a status text, and the
        // event still returns true.
        feedback_.ShowStatus(GetText("NoForm", "Message", 38));
    }
    return true;
}

// Takes the read by value because it is altered on the way: the booklet may be detected and the
// answers spread over the exam.
void ReadingTimer::Handle(const ReadingContext& context, CameraRead read, bool newSheet)
{
    const bool own = context.ownExam != nullptr;
    Exam* exam = own ? context.ownExam : context.catalogueExam;
    // An own exam without its own instance has nowhere to keep the sheet.
    ExamInstance* instance = ReadingInstance(context);
    static const std::vector<int> kNoRows;
    const ReadPupil pupil = FindReadPupil(lists_, read.number, context.school,
                                          context.studentRowIds != nullptr ? *context.studentRowIds : kNoRows);
    if (pupil.sharedNumber) {
        feedback_.PlayDeekSound();
        feedback_.ShowSharedNumberMessage(read.number);
        feedback_.SetGauge(false);
        return;
    }
    Student* student = pupil.student;
    const int row = pupil.row;
    Class* cls = student != nullptr ? FindClass(lists_, student->CID) : nullptr;
    if (student == nullptr || row < 1 || cls == nullptr || exam == nullptr || instance == nullptr) {
        feedback_.PlayDeekSound();
        feedback_.ShowDeekMessage();
        feedback_.SetGauge(false);
        return;
    }
    if (cls->GradeID != exam->GradeID) {
        feedback_.PlayDeekSound();
        feedback_.ShowReadStudentMessage(*student, *cls);
        feedback_.SetGauge(false);
        return;
    }
    int first = 1, last = exam->sections.count;
    GetSessionSectionRange(exam, CameraPartSession(static_cast<char>(read.part)), 1, first, last);
    // Booklet 0 is still to be found, from the answers in a temporary Scan. This runs before the
    // answers are spread, so detection sees them as they were read.
    if (read.booklet == 0) {
        Scan probe{};
        probe.Answers.assign(read.answers);
        read.booklet = DetectBookletSetInRange(exam, &probe, first, last);
    }
    const int sid = student->SID;

    auto store = [&](const CameraRead& r) {
        Scan* sheet = NewScan();
        sheet->SID = sid;
        sheet->Set = r.booklet;
        sheet->Answers.assign(r.answers);
        sheet->BDate.assign(r.bdate);
        sheet->ECode.assign(r.ecode);
        AppendScan(instance, sheet);
        instance->LastModified = context.now;
        feedback_.ShowStudentScoreRow(exam, sheet, row);
        feedback_.SetGauge(true);
        feedback_.PlayBlipSound();
        instance->SendStatus = 0;
        instance->STS.clear();
        feedback_.SheetAdded(instance, own, sid);
    };

    Scan* stored = FindScan(instance, sid);
    if (stored == nullptr) {
        // A first sheet holds the read's sections, blanks elsewhere.
        read.answers = SpreadCameraRead(exam, read, first, last, context.sections);
        read.part = u'o';
    }
    if (stored != nullptr) {
        // A blank card over a pupil's answers changes nothing, as a read
        // that matches them does.
        const bool changed = !BlankReadKeepsSheet(stored, read.answers) &&
                             MergeCameraRead(exam, stored, read, first, last, context.sections);
        if (newSheet) feedback_.PlayBlipSound();
        feedback_.SetGauge(true);
        // A new card that changes nothing still updates the date and the row, but only a real
        // change marks the sheets as changed.
        if (changed || newSheet) {
            instance->LastModified = context.now;
            if (changed) MarkSheetsChanged(instance);
            feedback_.ShowStudentScoreRow(exam, stored, row);
        }
    } else if (!AllBlank(read.answers)) {
        store(read);
    } else {
        // After a No, the same pupil and booklet are not asked about again on the following
        // events; another blank card clears the memory and may ask.
        if (sid == PreviousRead.SID && read.booklet == PreviousRead.Set) {
            feedback_.SetGauge(false);
            return;
        }
        PreviousRead = {};
        // If the question lets timer events run while it waits, a further blank read arrives here
        // and must not open a second question.
        if (BlankQuestionOpen) {
            feedback_.SetGauge(false);
            return;
        }
        BlankQuestionOpen = true;
        const bool yes = feedback_.AskStoreBlankSheet();
        BlankQuestionOpen = false;
        if (!yes) {
            PreviousRead = {sid, read.booklet, read.answers, read.bdate, read.ecode};
            feedback_.SetGauge(false);
            return;
        }
        store(read);
    }
    feedback_.SelectAndSortByScore(row);
    feedback_.SetGaugeProgress(100);
}

} // namespace zembrik
