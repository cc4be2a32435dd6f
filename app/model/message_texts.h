#pragma once
// The texts of messages several commands show alike: the message boxes'
// captions (a question asks the user to confirm, a warning or an error tells
// what went wrong), their questions and their notes.

#include "model/store_status.h"

#include <string>
#include <string_view>

namespace zembrik {

inline constexpr UiTextRef kQuestionCaptionText{"NoForm", "MessageHdr", 0};
inline constexpr UiTextRef kWarningCaptionText{"NoForm", "MessageHdr", 1};

inline constexpr UiTextRef kReplaceRecordsQuestionText{"NoForm", "Message", 21};
inline constexpr UiTextRef kGoOnQuestionText{"NoForm", "Message", 22};

// A question about a file: its text, the file's path, its closing text.
std::u16string FileQuestion(const UiTextRef& text, std::u16string_view path, const UiTextRef& closing);
// Before a file's records replace the current ones.
std::u16string ReplaceRecordsQuestion(std::u16string_view path);

// A written file that no program on the machine opens: where it was kept.
inline constexpr UiTextRef kNoProgramOpensText{"NoForm", "Message", 67};
inline constexpr UiTextRef kNoPdfViewerText{"NoForm", "Message", 27};
// A topic tree without a free topic number: nothing was added.
inline constexpr UiTextRef kNoTopicIdLeftText{"NoForm", "Message", 118};

} // namespace zembrik
