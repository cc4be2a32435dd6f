#pragma once
// The language hook of the report frames: every table of the frame's text
// form name, in load order, goes to the item of its object name when the
// item is of the table's control type; a later table wins.

#include "report_model/frame_model.h"

#include "model/exam_records.h"
#include "model/ui_text_tables.h"

#include <string>

#include <string_view>

namespace zembrik {

void ApplyTextTableToItem(const TextTable& table, FrameModel& frame, int userType);
void ApplyFrameTexts(FrameModel& frame, const TextTableSet& texts, std::string_view formName, int userType);
// The same over the program's current texts (none loaded: nothing changes).
void ApplyFrameTexts(FrameModel& frame, std::string_view formName, int userType);

// What a summary shows for a score that was not computed.
inline constexpr UiTextRef kNoScoreText{"NoForm", "SittingScoreTexts", 0};

// A whole-exam score, a student's or a group's average, as a report shows
// it: `shown` when it is a score (ScoreComputed), else kNoScoreText.
std::u16string WholeScoreText(const Exam& exam, double score, std::u16string shown);
// How many students a group record counts, and how many of them have no
// score when any has none.
std::u16string ParticipantsText(int parts, int unscored);

} // namespace zembrik
