#pragma once
// Sessions of an exam: the layouts of the session count box, the default
// split of sections over two or three sessions, the check of the per-section
// session numbers and the rules on typing one.

#include "model/exam_records.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

inline constexpr int kEditorSections = 8;
// SsnInfo holds one (first, last) pair per session.
inline constexpr int kSessionPairs = kSessionSectionSlots / 2;

// Items of the session count box.
enum SessionItem : int { kOneSession = 0, kTwoSessions = 1, kThreeSessions = 2, kEverySection = 3 };

// The item that shows a stored layout code; nullopt for codes no item shows.
std::optional<int> SessionItemOfCode(int ssnCnt);

// The default pairs for n sections over `sessions` (1 to 3) sessions: runs
// as even as possible, earlier sessions larger.
std::array<int, kSessionSectionSlots> DefaultSessionPairs(int sections, int sessions);

// The exam's first session record, added (code 0, group 1) when missing.
SsnInfo* EnsureFirstSession(Exam* exam);

// Applies the layout of `item` to the first session record. Returns the item
// the box must show afterwards: two or three sessions over too few sections
// fall back to one session, and every-section-a-session over more sections
// than the record has pairs keeps `previousItem` (one session when that was
// the refused layout too).
int ApplySessionLayout(Exam* exam, int item, int previousItem);

// After the section count changed: the layout of `item` laid anew over the
// sections there are, two or three sessions in their default split whatever
// split was typed before. Returns the item as ApplySessionLayout does.
int FitSessionLayoutToSections(Exam* exam, int item);

// What one row's session field shows after a layout is applied; rows no pair
// covers keep their field (nullopt).
struct SessionFieldView {
    int session = 0;
    bool enabled = false;
};
std::array<std::optional<SessionFieldView>, kEditorSections> SessionFieldViews(const Exam* exam, int item);

// The check of the typed session numbers (0 for an empty field) of the rows
// 1..section count; on acceptance the first session record is rebuilt.
bool ValidateSessions(Exam* exam, int item, const std::array<int, kEditorSections>& values);

// The rule on a change of row `row`'s (1-based) session field.
struct SessionFieldCheck {
    std::u16string text;
    // The text was cut, or the field emptied: nothing else happens.
    bool refused = false;
    // Row `row` - 1's field takes the focus.
    bool focusPrevious = false;
};
SessionFieldCheck CheckSessionField(int row, std::u16string_view text, std::u16string_view previousRowText, int item);

} // namespace zembrik
