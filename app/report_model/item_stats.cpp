/*
 * Tallies the answers of a list of students against one key, question by question, then turns the
 * tallies into ratios and a display order. CountItemStats clears and refills the caller's table,
 * which the later steps share. ComputeDifficulty has to run between it and DifficultyOrder,
 * because counting leaves each row's difficulty at 0 and the sort reads that stored value.
 */
#include "report_model/item_stats.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/sitting_sheets.h"
#include "scoring/sheet_scoring.h"

#include <algorithm>
#include <unordered_map>

namespace zembrik {

const AnswerKey* KeyOfBooklet(const Exam* exam, int set)
{
    if (set <= 0) return exam->answerKeys.head;
    for (const AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next)
        if (key->Set == set) return key;
    return nullptr;
}

namespace {

// The walk stops only at s, so s must be a node of this exam's section list. With sections of 20
// and 15 questions, j = 24 gives question 25 and number 25 - 20 = 5 in the second section. A
// question outside the sections keeps number 0 and an empty name.
void Describe(const Exam* exam, int j, ItemStats& row)
{
    row.question = j + 1;
    if (const Section* s = FindSectionOfQuestion(exam, j + 1)) {
        int before = 0;
        for (const Section* t = exam->sections.head; t != s; t = t->next) before += t->NumQS;
        row.numberInSection = j + 1 - before;
        row.sectionId = s->SectionID;
        row.sectionName = s->Name.str();
    }
}

} // namespace

bool CountItemStats(Exam* exam, const ExamInstance* instance, int booklet, const std::vector<int>& students,
                    ItemStatsTable& table, const RecordIndex* index)
{
    table.rows.clear();
    const AnswerKey* shownKey = KeyOfBooklet(exam, booklet);
    if (shownKey == nullptr) return false;
    const int n = KeyLength(*shownKey);
    table.rows.assign(static_cast<std::size_t>(n), ItemStats{});
    if (students.empty()) {
        table.rows.clear();
        return true;
    }
    for (int j = 0; j < n; ++j) {
        ItemStats& row = table.rows[static_cast<std::size_t>(j)];
        Describe(exam, j, row);
        if (const Essay* essay = FindEssayAtKeyPosition(exam, *shownKey, j)) {
            row.openEnded = 1;
            row.essay = essay;
        }
    }
    // One look-up per student, not a walk of the sheets each.
    const CountedSheets own = index == nullptr ? CountedSheets(exam, instance) : CountedSheets();
    auto sheetOf = [&](int sid) -> Scan* { return index != nullptr ? index->scan(sid) : own.sheetOf(sid); };
    // The shown key's items and each booklet's positions, once for all sheets.
    std::vector<const Fib*> fibs(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) fibs[static_cast<std::size_t>(j)] = FindFibAtKeyPosition(exam, *shownKey, j);
    std::unordered_map<const AnswerKey*, std::vector<int>> positions;
    for (int sid : students) {
        Scan* sheet = sheetOf(sid);
        if (sheet == nullptr) continue;
        const auto [set, sheetKey] = BookletOfSheet(exam, sheet);
        if (booklet > 0 && set != booklet) continue;
        if (sheetKey == nullptr) continue; // nothing to read its answers by
        // The order map is built when a key is first met. With one booklet chosen the vector stays
        // empty and is not read, since k is then j itself.
        auto [at, added] = positions.try_emplace(sheetKey);
        if (added && booklet <= 0) at->second = KeyPositions(*sheetKey, n);
        for (int j = 0; j < n; ++j) {
            ItemStats& row = table.rows[static_cast<std::size_t>(j)];
            // If the shown key's question 3 stands eighth on this sheet's booklet, j = 2 reads the
            // mark at k = 7.
            const int k = booklet > 0 ? j : at->second[static_cast<std::size_t>(j)];
            const char16_t keyLetter = CharAt(shownKey->Answers, j);
            // Leaving before counted grows keeps a cancelled question at 0 sheets, so its ratio is
            // 0.
            if (IsCancelledQuestion(*shownKey, j)) {
                row.cancelled = 1;
                continue;
            }
            if (const Fib* fib = fibs[static_cast<std::size_t>(j)]) {
                row.fillIn = 1;
                const Fib* answer = FindScanFibAnswer(exam, sheet, *fib);
                const int grade = answer != nullptr ? CheckFibAnswer(*answer, *fib) : 0;
                if (grade == 0) ++row.empty;
                if (grade == 1) ++row.count[0];
                if (grade == 2) ++row.count[1];
            } else {
                // Any other mark adds to no column but still to counted, so the columns and empty
                // can sum to less than counted.
                const char16_t mark = CharAt(sheet->Answers, k);
                if (mark == u'_' || mark == u'?')
                    ++row.empty;
                else if (mark >= u'A' && mark <= u'E')
                    ++row.count[mark - u'A'];
            }
            row.key = row.fillIn != 0 ? u'A' : row.essay != nullptr ? BestEssayChoice(*row.essay) : keyLetter;
            ++row.counted;
        }
    }
    return true;
}

// 12 right of 30 counted give 0.4. For an open-ended item with credits 100 for A and 50 for B, 4 A
// and 6 B among 10 sheets give (400 + 300) * 0.01 / 10 = 0.7.
double DifficultyRatio(const ItemStats& row)
{
    if (row.counted <= 0) return 0.0;
    if (row.openEnded != 0) {
        if (row.essay == nullptr) return 0.0;
        double sum = 0.0;
        for (int l = 0; l < 5; ++l)
            sum += EssayChoiceCredit(*row.essay, static_cast<char16_t>(u'A' + l)) * row.count[l] * 0.01;
        return sum / row.counted;
    }
    if (row.key >= u'A' && row.key <= u'E') return static_cast<double>(row.count[row.key - u'A']) / row.counted;
    return 0.0;
}

void ComputeDifficulty(ItemStatsTable& table)
{
    for (ItemStats& row : table.rows) row.difficulty = DifficultyRatio(row);
}

std::vector<int> DifficultyOrder(const ItemStatsTable& table, int order)
{
    const int n = table.count();
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(n));
    if (order == 2) {
        for (int i = 0; i < n; ++i) out.push_back(i);
        return out;
    }
    const bool easiest = order == 1;
    // A ratio lies between 0 and 1: one beyond ten either way, or a NaN,
    // has no place in the order and is left off. The sort is stable, so
    // equals stay in question order.
    for (int i = 0; i < n; ++i) {
        const double r = table.rows[static_cast<std::size_t>(i)].difficulty;
        // A NaN fails either comparison; in the sort it would break the strict ordering
        // std::stable_sort requires. The result can therefore be shorter than the table.
        if (easiest ? r >= -10.0 : r <= 10.0) out.push_back(i);
    }
    auto ratio = [&table](int i) { return table.rows[static_cast<std::size_t>(i)].difficulty; };
    if (easiest)
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return ratio(a) > ratio(b); });
    else
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return ratio(a) < ratio(b); });
    return out;
}

} // namespace zembrik
