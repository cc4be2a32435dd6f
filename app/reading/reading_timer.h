#pragma once
// The reading timer's work without a widget: confirm a queued camera read,
// find its student among the listed ones, refuse or store it in the current
// instance, and tell the window what to show and play.

#include "model/exam_records.h"
#include "model/read_sections.h"
#include "model/roster_records.h"
#include "reading/camera_read.h"
#include "reading/key_capture.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zembrik {

struct ListRegistry;

// What the window does for the timer; the gauge is green or red.
class ReadingFeedback {
public:
    virtual ~ReadingFeedback() = default;
    virtual void PlayBlipSound() = 0;
    virtual void PlayDeekSound() = 0;
    virtual void ShowReadStudentMessage(const Student& student, const Class& cls) = 0;
    virtual void ShowDeekMessage() = 0;
    // Under every school, listed pupils of two schools carry the read number.
    virtual void ShowSharedNumberMessage(int number) = 0;
    virtual void ShowReadGuidanceMessage() = 0;
    virtual void SetGauge(bool green) = 0;
    virtual void SetGaugeProgress(int progress) = 0;
    // The question about an all-blank sheet; true for Yes.
    virtual bool AskStoreBlankSheet() = 0;
    // Rescores the row (1-based) of the student list for the sheet.
    virtual void ShowStudentScoreRow(Exam* exam, Scan* sheet, int row) = 0;
    // Selects the row and sorts the list by score, best first.
    virtual void SelectAndSortByScore(int row) = 0;
    // A new sheet was stored for `studentId`: the instance's buttons and list row.
    virtual void SheetAdded(ExamInstance* instance, bool ownExam, int studentId) = 0;
    virtual void ShowStatus(const std::u16string& text) = 0;
};

// The window's selections and mode at the moment of an event.
struct ReadingContext {
    bool keyEditorOpen = false;
    bool keyReadingEnabled = false;
    bool readingTabActive = false;
    School* school = nullptr;
    Exam* catalogueExam = nullptr;
    ExamInstance* catalogueInstance = nullptr;
    Exam* ownExam = nullptr;
    ExamInstance* ownInstance = nullptr;
    // Ids of the students listed, in row order.
    const std::vector<int>* studentRowIds = nullptr;
    // Seconds since 1970 for LastModified.
    std::uint32_t now = 0;
    // The sections cards are read for.
    ReadSections sections{};
};

// Why a camera read cannot be taken: none, a school must be chosen first,
// or the exam, its sitting, a listed pupil or the reading tab is missing.
enum class ReadingBlock { None, SchoolNeeded, NotReady };

// Key reading, or an exam and an instance, a listed student and the scans or
// settings tab. A catalogue exam reads under every school too: the read
// number names the pupil, and so the school. An own exam's list scores the
// pupils of a chosen school only, so it reads with one.
ReadingBlock ReadingBlockOf(const ReadingContext& c);
inline bool ReadingPossible(const ReadingContext& c) { return ReadingBlockOf(c) == ReadingBlock::None; }
// The sitting a read is stored in: the own exam's when one is chosen.
ExamInstance* ReadingInstance(const ReadingContext& c);

// The listed pupil a read number names and his row (1-based) in the list;
// no row when he is not listed.
struct ReadPupil {
    Student* student = nullptr;
    int row = -1;
    // No school is chosen and listed pupils of two schools carry the number.
    bool sharedNumber = false;
};
// In the chosen school, or with none chosen in the one school whose listed
// pupils carry the number.
ReadPupil FindReadPupil(const ListRegistry& lists, int number, const School* school, const std::vector<int>& rowIds);

class ReadingTimer {
public:
    ReadingTimer(ListRegistry& lists, ReadingFeedback& feedback) : lists_(lists), feedback_(feedback) {}

    std::deque<CameraRead> queue;
    DebounceState debounce;
    int SuccReadCount = 2;
    bool BlankQuestionOpen = false;
    struct {
        int SID = 0;
        int Set = 0;
        std::u16string answers, bdate, ecode;
    } PreviousRead;
    KeyCapture keys;
    // The exam editor's key fields while it is open; null otherwise.
    AnswerKeyFields* keyFields = nullptr;

    // One timer event; true when a read was confirmed and taken (stored,
    // merged, refused or put into the key). Reads taken for another sitting
    // than the chosen one are dropped first.
    bool ReadScansTimerTimer(const ReadingContext& context);

private:
    void Handle(const ReadingContext& context, CameraRead read, bool newSheet);

    ListRegistry& lists_;
    ReadingFeedback& feedback_;
};

} // namespace zembrik
