/*
 * Puts the loaded language texts on a frame's controls and words the two summary texts that depend
 * on missing scores. A form's tables are applied one by one, each finding its control by object
 * name and being ignored if the control's type differs. Because a table overwrites captions, a
 * filler has to apply the texts before it writes its own figures, or they may be lost.
 */
#include "report_model/frame_texts.h"

#include "report_model/frame_parts.h"

#include "model/ui_text_format.h"
#include "scoring/statistics_formulas.h"

namespace zembrik {

namespace {

// The first entry with the number wins; a table without it gives an empty text, which callers
// assign as it is unless they test for it.
std::u16string EntryText(const TextTable& table, int number)
{
    for (const TextEntry* e = table.entries.head; e != nullptr; e = e->next)
        if (e->number == number) return e->Text.str();
    return {};
}

void ApplyChart(const TextTable& table, ChartModel& chart)
{
    chart.title = EntryText(table, 0);
    chart.leftTitle = EntryText(table, 1);
    chart.bottomTitle = EntryText(table, 2);
    // Entries 3 to 5 name the first three series; a chart with fewer series takes only as many as
    // it has.
    for (int i = 0; i < 3 && i < static_cast<int>(chart.series.size()); ++i)
        chart.series[static_cast<std::size_t>(i)].title = EntryText(table, 3 + i);
    // The overall average's line, where the table names it.
    if (chart.series.size() > 3)
        if (std::u16string overall = EntryText(table, 6); !overall.empty()) chart.series[3].title = std::move(overall);
}

} // namespace

void ApplyTextTableToItem(const TextTable& table, FrameModel& frame, int userType)
{
    const std::string object = table.ObjectName.utf8();
    const std::u16string_view type = table.Type.view();
    // Charts are looked up apart because they live in the frame's chart list, not among its items.
    if (type == ControlTypeName(ControlType::Chart)) {
        if (ChartModel* chart = frame.chart(object)) ApplyChart(table, *chart);
        return;
    }
    FrameItem* item = frame.item(object);
    if (item == nullptr || ControlTypeName(item->type) != type) return;
    switch (item->type) {
    case ControlType::ComboBox:
        item->items.clear();
        // The table replaces the whole list. Entries starting with '*' are left out, and the empty
        // test must come first because front() needs a character.
        for (const TextEntry* e = table.entries.head; e != nullptr; e = e->next)
            if (e->Text.empty() || e->Text.view().front() != u'*') item->items.push_back(e->Text.str());
        break;
    case ControlType::StaticText:
        // A table of exactly two entries holds two wordings: user type 8 gets entry 0, other users
        // entry 1. With another number of entries everyone gets entry 0.
        item->caption = table.entries.count == 2 && userType != 8 ? EntryText(table, 1) : EntryText(table, 0);
        break;
    case ControlType::SpeedButton:
    case ControlType::Label:
    case ControlType::CheckBox:
        item->caption = EntryText(table, 0);
        break;
    default:
        // Returning here leaves the hint of other control types untouched as well.
        return;
    }
    item->hint = table.Hint.str();
}

void ApplyFrameTexts(FrameModel& frame, const TextTableSet& texts, std::string_view formName, int userType)
{
    if (const std::vector<const TextTable*>* tables = texts.TablesOfForm(formName))
        for (const TextTable* t : *tables) ApplyTextTableToItem(*t, frame, userType);
}

void ApplyFrameTexts(FrameModel& frame, std::string_view formName, int userType)
{
    if (auto set = CurrentTextTables()) ApplyFrameTexts(frame, *set, formName, userType);
}

std::u16string WholeScoreText(const Exam& exam, double score, std::u16string shown)
{
    return ScoreComputed(exam, score) ? std::move(shown) : GetText(kNoScoreText);
}

std::u16string ParticipantsText(int parts, int unscored)
{
    // With no unscored students the bare number is shown; otherwise the loaded text is filled with
    // the count of participants first and the unscored second.
    if (unscored <= 0) return IntText(parts);
    return FormatUiText(GetText("NoForm", "GroupScoreTexts", 0), {std::int64_t{parts}, std::int64_t{unscored}});
}

} // namespace zembrik
