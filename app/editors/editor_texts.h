#pragma once
// The UI texts the exam editor and its dialogs name.

#include "model/store_status.h"

namespace zembrik {

inline constexpr const char* kExamEditFormName = "MyExamEditForm";
inline constexpr const char* kSetEditFormName = "MySetEditForm";
inline constexpr const char* kFibEditFormName = "MyFibEditForm";
inline constexpr const char* kEssayEditFormName = "MyEssayEditForm";
inline constexpr const char* kWeightsFormName = "MyExamWeightsEditForm";
inline constexpr const char* kSubsectionFormName = "MySubsectionEditForm";
inline constexpr const char* kTopicFormName = "MyTopicEditForm";

// The question before independent booklet keys.
inline constexpr UiTextRef kIndependentKeysQuestion{"NoForm", "Message", 58};
inline constexpr UiTextRef kNoFibQuestionsText{"NoForm", "Message", 106};
inline constexpr UiTextRef kNoEssayQuestionsText{"NoForm", "Message", 108};
// Why a typed fill-in answer or open-ended credit is not taken.
inline constexpr UiTextRef kNumericFibRefusedText{"MyFibEditForm", "RefusalTexts", 0};
inline constexpr UiTextRef kVerbalFibRefusedText{"MyFibEditForm", "RefusalTexts", 1};
inline constexpr UiTextRef kEssayCreditRefusedText{"MyEssayEditForm", "RefusalTexts", 0};
// The default section name: this text, a blank and the row number.
inline constexpr UiTextRef kSectionNameText{"NoForm", "MiscItems", 6};

// Section counts refused for an evaluation kind.
inline constexpr UiTextRef kKindSbsText{"NoForm", "Message", 57};
inline constexpr UiTextRef kKindYgsText{"NoForm", "Message", 95};
inline constexpr UiTextRef kKindLys1Text{"NoForm", "Message", 96};
inline constexpr UiTextRef kKindLys2Text{"NoForm", "Message", 97};
inline constexpr UiTextRef kKindLys3Text{"NoForm", "Message", 98};
inline constexpr UiTextRef kKindLys4Text{"NoForm", "Message", 99};
inline constexpr UiTextRef kKindLys5Text{"NoForm", "Message", 100};
inline constexpr UiTextRef kKindSbs700Text{"NoForm", "Message", 101};
inline constexpr UiTextRef kKindTytText{"NoForm", "Message", 107};
inline constexpr UiTextRef kKindAytText{"NoForm", "Message", 109};
inline constexpr UiTextRef kKindAytLanguageText{"NoForm", "Message", 110};

} // namespace zembrik
