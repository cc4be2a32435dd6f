#pragma once
// When the exam editor may store its working copy: the state of the two
// store buttons, the checks before a store, and whether the stored booklet
// orders still fit booklet A.

#include "model/list_registry.h"
#include "model/store_status.h"

namespace zembrik {

inline constexpr int kMaxSectionQuestions = 160;

struct SaveButtons {
    bool apply = false;
    bool create = false;
};
// `applyNow` is the Apply button's state, which a new exam keeps.
SaveButtons UpdateSaveButtons(const ListRegistry& lists, const Exam& working, bool applyNow);

struct SaveCheck {
    enum Kind {
        Passed,
        SectionCountForKind,
        SectionTooLong,
        CancelledWeights,
        EmptySection,
        CountsDoNotFitKey,
        BookletKeyLength,
        BookletKeyEmpty,
        BookletKindDiffers,
    };
    Kind kind = Passed;
    // SectionCountForKind: the message.
    int message = 0;
    // SectionTooLong, EmptySection, CountsDoNotFitKey: the section to mend.
    int sectionId = 0;
    // The Booklet kinds: the booklet (2 to 4).
    int booklet = 0;
    // CountsDoNotFitKey: the sum of the counts; BookletKeyLength: the
    // booklet's length; BookletKindDiffers: the 1-based question.
    int found = 0;
    // CountsDoNotFitKey, BookletKeyLength: booklet A's length.
    int expected = 0;

    explicit operator bool() const { return kind == Passed; }
};
// The evaluation kind against the section count, at most 160 questions per
// section, no empty section, the counts adding up to booklet A's length,
// independent booklet keys that fit booklet A (CheckIndependentBookletKeys),
// and (kind 0 with weights) as many cancelled questions as questions of no
// weight. Scoring walks the section counts over the keys: a store that
// passes scores every question once.
SaveCheck ValidateExamForSave(const Exam& exam);

// Independent booklet keys (SUC not 0): each of B to D as long as A's, and
// empty only while the booklet is not in use (no later booklet has a key and
// no read sheet carries it). Every question keeps its kind (choice, numeric
// or verbal fill-in, open-ended) in every booklet. Passed in relation mode.
SaveCheck CheckIndependentBookletKeys(const Exam& exam);

// In relation mode, every key of booklets B to D must be an ordering of all
// of booklet A's questions (each once). True in independent mode.
bool BookletOrdersFit(const Exam& exam);

// The read sheets of the stored exam whose scores a store of `edited` over
// it would change: 0 when there are none or nothing that scores changes.
int SheetsRescoredByStore(const Exam& stored, const Exam& edited);

// The messages of the refused stores.
inline constexpr UiTextRef kCancelledWeightsText{"NoForm", "Message", 111};
inline constexpr UiTextRef kSectionTooLongText{"MyExamEditForm", "EditorMessages", 0, "s"};
inline constexpr UiTextRef kOrdersDoNotFitText{"MyExamEditForm", "EditorMessages", 1};
inline constexpr UiTextRef kStoredExamGoneText{"MyExamEditForm", "EditorMessages", 2};
// Asked before a store that changes the scores of read sheets.
inline constexpr UiTextRef kSheetsRescoredQuestion{"MyExamEditForm", "EditorMessages", 3, "d"};
inline constexpr UiTextRef kEmptySectionText{"MyExamEditForm", "ExamConsistencyTexts", 0, "s"};
inline constexpr UiTextRef kCountsDoNotFitKeyText{"MyExamEditForm", "ExamConsistencyTexts", 1, "dds"};
inline constexpr UiTextRef kBookletKeyLengthText{"MyExamEditForm", "ExamConsistencyTexts", 2, "sdd"};
inline constexpr UiTextRef kBookletKeyEmptyText{"MyExamEditForm", "ExamConsistencyTexts", 3, "s"};
inline constexpr UiTextRef kBookletKindDiffersText{"MyExamEditForm", "ExamConsistencyTexts", 4, "sd"};
// The editor's line under the section rows: the sum of the counts, and the
// hint on it while it differs from the key's length.
inline constexpr UiTextRef kCountSumCaption{"MyExamEditForm", "ExamConsistencyTexts", 5};
inline constexpr UiTextRef kCountSumMismatchHint{"MyExamEditForm", "ExamConsistencyTexts", 6};

} // namespace zembrik
