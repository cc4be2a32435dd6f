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
    enum Kind { Passed, SectionCountForKind, SectionTooLong, CancelledWeights };
    Kind kind = Passed;
    // SectionCountForKind: the message; SectionTooLong: the section's id.
    int message = 0;
    int sectionId = 0;

    explicit operator bool() const { return kind == Passed; }
};
// The evaluation kind against the section count, at most 160 questions per
// section, and (kind 0 with weights) as many cancelled questions as
// questions of no weight.
SaveCheck ValidateExamForSave(const Exam& exam);

// In relation mode, every key of booklets B to D must be an ordering of all
// of booklet A's questions (each once). True in independent mode.
bool BookletOrdersFit(const Exam& exam);

// The messages of the refused stores.
inline constexpr UiTextRef kCancelledWeightsText{"NoForm", "Message", 111};
inline constexpr UiTextRef kSectionTooLongText{"MyExamEditForm", "EditorMessages", 0, "s"};
inline constexpr UiTextRef kOrdersDoNotFitText{"MyExamEditForm", "EditorMessages", 1};
inline constexpr UiTextRef kStoredExamGoneText{"MyExamEditForm", "EditorMessages", 2};
inline constexpr UiTextRef kMessageCaption{"NoForm", "MessageHdr", 0};

} // namespace zembrik
