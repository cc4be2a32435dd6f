#pragma once
// Scoring of one answer sheet for the student list and the answer view:
// every question classified against the sheet's key, the counts, the
// per-section nets, the net and the score by the exam's kind, and the texts
// the list's result columns show.

#include "model/exam_records.h"
#include "scoring/generic_engine.h"
#include "scoring/grade_level_engine.h"
#include "scoring/scoring_context.h"
#include "scoring/sheet_scoring.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zembrik {

struct CoefficientTables;

struct QuestionMark {
    QuestionVerdict verdict;
    char16_t key = 0;
    char16_t answer = 0;
    bool fillIn = false;
    bool open = false;
    int credit = 0; // percent, open-ended questions
};

// Section ids 1 to 20 index the per-section arrays.
inline constexpr int kSectionSlots = 21;

struct SheetTally {
    // False when the exam has no key for the sheet's booklet.
    bool scored = false;
    int R = 0, W = 0, B = 0, FR = 0, FW = 0, FB = 0, E = 0;
    double P = 0.0;
    int N = 0;
    std::array<double, kSectionSlots> sectionNets{};
    std::array<int, kSectionSlots> sectionCounts{};
    double net = 0.0;
    double score = 0.0;
    const AnswerKey* key = nullptr;
    std::vector<QuestionMark> marks;
};

// Grade-level norms kept from row to row (row_scoring.cpp).
struct GradeLevelNormsMemo;
std::shared_ptr<GradeLevelNormsMemo> NewGradeLevelNormsMemo();

struct RowScoringInputs {
    // Kinds 1, 8 and the national kinds read these; none: their scores are 0.
    const CoefficientTables* tables = nullptr;
    // The name an exam without sections gives its one section ("<text> 1").
    std::u16string defaultSectionText = u"Bölüm";
    // A grade-level score needs the norms of the sheet's whole sitting; they
    // are built once for the rows of a list and again when the sitting or the
    // exam changes.
    std::shared_ptr<GradeLevelNormsMemo> gradeLevelNorms = NewGradeLevelNormsMemo();
    // Told of each sheet as it is scored (the tests count a click's work).
    std::function<void(const Scan&)> onSheetScored = nullptr;
};

// Scores the sheet (a sheet with booklet 0 gets its booklet detected and
// stored first). `withMarks` keeps the mark of every question.
SheetTally ScoreSheet(Exam* exam, Scan* sheet, const RowScoringInputs& inputs, bool withMarks = false);

// Scores the sheets of one list as ScoreSheet does, with the exam-wide steps
// (its default section, the weights, its items, each key's question walk)
// run once, at the first sheet that has a key. Made for the exam as it is:
// make another once the exam changes.
class SheetListScorer {
public:
    SheetListScorer(Exam* exam, const RowScoringInputs& inputs);
    ~SheetListScorer();
    SheetListScorer(const SheetListScorer&) = delete;
    SheetListScorer& operator=(const SheetListScorer&) = delete;
    SheetTally score(Scan* sheet, bool withMarks = false);

private:
    // The exam's sitting that holds the sheet; null when none does.
    ExamInstance* sittingOf(const Scan* sheet);
    GenericSheetScores& genericScores();
    // The grade-level scores of the sheets of `sitting`.
    GradeLevelSheetScores& levelScores(ExamInstance* sitting);

    Exam* exam_;
    const RowScoringInputs& inputs_;
    ScoringContext context_;
    std::optional<SheetItems> items_;
    std::unordered_map<const AnswerKey*, std::vector<int>> walks_;
    std::unique_ptr<GenericSheetScores> generic_;
    std::unordered_map<const Scan*, ExamInstance*> sittings_;
    ExamInstance* levelSitting_ = nullptr;
    GradeLevelNorms ownNorms_;
    std::unique_ptr<GradeLevelSheetScores> level_;
};

// The texts of the result columns 5 to 10 of a student row.
struct ResultCells {
    std::array<std::u16string, 6> cells;
};
ResultCells ResultColumnTexts(const Exam& exam, const SheetTally& tally);

// True when any question of the exam is open-ended.
bool HasOpenEndedQuestions(const Exam& exam);

} // namespace zembrik
