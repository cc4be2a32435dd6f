/*
 * Scores one student's sheet and turns the tally into texts, marks and colours ready to draw.
 * BuildAnswerView scores first and stops if that yields nothing; otherwise the exam's evaluation
 * decides which number becomes the score, and the result text, the student-view line and the
 * picture all go by it. SectionsOf then runs twice over the same tally, so the two views differ in
 * their colours alone.
 */
#include "lists/answer_view.h"

#include "lists/list_lookups.h"

#include "model/exam_links.h"
#include "model/number_text.h"
#include "model/percent_text.h"
#include "model/record_copies.h"
#include "model/roster_records.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cmath>

namespace zembrik {
namespace {

constexpr char16_t kCheck[] = u"\u2713";

// The dark palette swaps Maroon for Red and Black for White; green and the credit colours serve
// both.
MarkCell MarkOf(const QuestionMark& m, bool dark)
{
    const AnswerMark shown = MarkOfVerdict(m.verdict);
    const MarkColour wrongColour = dark ? MarkColour::Red : MarkColour::Maroon;
    const MarkColour plain = dark ? MarkColour::White : MarkColour::Black;
    switch (shown.kind) {
    case ShownMark::None:
        break;
    case ShownMark::Right:
        return {kCheck, MarkColour::Green};
    // An answer of 0 shows an underscore like a blank, but in the wrong-answer colour.
    case ShownMark::Wrong:
        // A wrong fill-in answer has no letter of its own to show.
        return {m.fillIn ? std::u16string(u"X") : std::u16string(1, m.answer == 0 ? u'_' : m.answer), wrongColour};
    case ShownMark::Blank:
        return {u"_", plain};
    case ShownMark::Credit:
        return {FormatUiText(u"%d", {std::int64_t{shown.credit}}), CreditColour(shown.credit), true};
    }
    return {};
}

std::vector<AnswerViewSection> SectionsOf(const Exam& exam, const SheetTally& t, bool dark)
{
    std::vector<AnswerViewSection> out;
    // Runs on across the sections: after a section of 20 questions the next starts at marks[20].
    // Filling stops when the marks run out, so keys and marks stay equally long.
    std::size_t q = 0;
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next) {
        AnswerViewSection v;
        v.name = s->Name.str();
        for (int k = 0; k < s->NumQS && q < t.marks.size(); ++k, ++q) {
            const QuestionMark& m = t.marks[q];
            v.keys.push_back(m.fillIn || m.open ? std::u16string(u"-") : std::u16string(1, m.key));
            v.marks.push_back(MarkOf(m, dark));
        }
        out.push_back(std::move(v));
    }
    return out;
}

} // namespace

MarkColour CreditColour(int credit)
{
    return ByCreditBand(credit, MarkColour::Green, MarkColour::Olive, MarkColour::Maroon);
}

// The limits are strict: 70 is Neutral and 35 is Bad.
ViewPicture PictureOfScore(double score)
{
    if (score > 70) return ViewPicture::Good;
    if (score > 35) return ViewPicture::Neutral;
    return ViewPicture::Bad;
}

// An unscored sheet returns with its tally filled in and all else at the defaults.
AnswerViewContent BuildAnswerView(Exam* exam, const Student& student, Scan* sheet, const RowScoringInputs& inputs)
{
    AnswerViewContent v;
    v.tally = ScoreSheet(exam, sheet, inputs, true);
    if (!v.tally.scored) return v;
    v.shown = true;
    const SheetTally& t = v.tally;
    // Kinds 1 to 11 show the tally's score, with four decimals for 1 and 8 and three for the
    // others; the remaining kinds show a percentage.
    const int kind = exam->Evaluation;
    std::u16string score;
    if (kind == 1 || kind == 8) {
        v.score = t.score;
        score = FormatUiText(u"%7.4f", {t.score});
    } else if (kind == 2 || (kind >= 3 && kind <= 7) || (kind >= 9 && kind <= 11)) {
        v.score = t.score;
        score = FormatUiText(u"%6.3f", {t.score});
    } else {
        // The success percentage, rounded half up.
        v.score = t.N > 0 ? std::trunc(t.net * 100.0 / t.N + 0.5) : 0.0;
        // The score is whole by now, so the cast loses nothing: a net of 13.5 out of 20 gives
        // 67.5, rounded to 68.
        score = PercentText(FormatIntU(static_cast<std::int64_t>(v.score)));
    }
    v.resultText = SheetNetText(t.net) + u" (" + score + u")";
    v.name = student.Name.str() + u" " + student.Last.str();
    v.booklet = BookletLetter(exam->answerKeys.count, BookletOfSheet(exam, sheet).set);
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next)
        v.questionColumns = std::max(v.questionColumns, s->NumQS);
    v.sections = SectionsOf(*exam, t, false);
    v.studentViewSections = SectionsOf(*exam, t, true);

    // The order must fit the placeholders of both texts. The booklet is appended last, so the
    // first seven arguments serve either one.
    std::vector<UiTextArg> args{student.Name.str(),
                                student.Last.str(),
                                std::int64_t{t.N},
                                std::int64_t{t.R},
                                std::int64_t{t.W},
                                std::int64_t{t.B},
                                v.score};
    if (exam->answerKeys.count < 2) {
        v.studentViewLine = FormatUiText(GetText(kStudentViewText), args);
    } else {
        args.emplace_back(v.booklet);
        v.studentViewLine = FormatUiText(GetText(kStudentViewBookletText), args);
    }
    v.picture = PictureOfScore(v.score);
    return v;
}

} // namespace zembrik
