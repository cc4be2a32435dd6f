#pragma once
// The answer counts behind the item analysis and the difficulty page: per
// question, how many counted sheets chose each letter or left it empty,
// over every sheet in booklet A's order or over one booklet's sheets in its
// own order, and each question's difficulty ratio and display order.

#include "report_model/record_index.h"

#include "model/exam_records.h"

#include <string>
#include <vector>

namespace zembrik {

struct ItemStats {
    int question = 0;        // 1-based in the analysed order
    int numberInSection = 0; // 1-based within its section
    char16_t key = 0;        // 'A' for fill-in, the best credit for open-ended, 0 when nothing was counted
    int count[5] = {};       // A-E; fill-in: A right, B wrong
    int empty = 0;           // '_' and '?'; fill-in: no or empty answer
    int counted = 0;         // sheets counted
    int sectionId = 0;
    std::u16string sectionName;
    int cancelled = 0;
    double difficulty = 0.0; // the ratio of the difficulty page
    int fillIn = 0;
    int openEnded = 0;
    const Essay* essay = nullptr; // the open-ended item, for its credits
};

struct ItemStatsTable {
    std::vector<ItemStats> rows; // sized by the key's question count
    int count() const { return static_cast<int>(rows.size()); }
};

// The first answer key of booklet `set`; the exam's first key for set 0.
const AnswerKey* KeyOfBooklet(const Exam* exam, int set);

// Counts the sheets of `students` (in the instance) into a fresh table.
// booklet 0: every sheet through its booklet's order map against booklet
// A's key; else only that booklet's sheets against its own key. A sheet
// without a booklet counts in the one it reads as, and stays as it is. A
// sheet whose booklet has no key is left out. False (and an empty table)
// without the key; an empty student list gives an empty table too. `index` (of this
// sitting) finds the sheets; without it the sitting's sheets are indexed
// for this call.
bool CountItemStats(Exam* exam, const ExamInstance* instance, int booklet, const std::vector<int>& students,
                    ItemStatsTable& table, const RecordIndex* index = nullptr);

// The share of counted sheets that answered right; the average credit for
// an open-ended item; 0 when no sheet was counted.
double DifficultyRatio(const ItemStats& row);
void ComputeDifficulty(ItemStatsTable& table);

// Row indexes in display order: 0 hardest first, 1 easiest first, 2 by
// question number; any other value counts as 0. Ties keep question order.
std::vector<int> DifficultyOrder(const ItemStatsTable& table, int order);

} // namespace zembrik
