/*
 * Fills two frames: the answer distribution of one question and the score statistics of one exam.
 * Both fillers work in the same order: lay out named controls with default captions, apply the
 * language texts, then find the controls again by name and write the figures. The names therefore
 * tie layout, texts and figures together, and gauges are reached by the order in which they were
 * added. The exam figures come from a separate pass over the evaluations, which also sorts scores
 * into five bands.
 */
#include "report_model/item_frames.h"

#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"

#include "model/percent_text.h"
#include "model/ui_text_tables.h"
#include "scoring/sheet_scoring.h"
#include "scoring/statistics_formulas.h"

#include <cmath>
#include <tuple>

namespace zembrik {

namespace {

// Suffixes of the six columns: prefix T gives the heading, S the count and P the percentage, as in
// "TA", "SA" and "PA". The order must match that of the gauges and of the letters, because one
// index serves all of them.
constexpr const char* kColumns[6] = {"A", "B", "C", "D", "E", "Empty"};

std::string Named(const char* prefix, int column) { return std::string(prefix) + kColumns[column]; }

} // namespace

FrameModel FillItemsFrame(const ItemStats& row, int booklet, const ReportRequest& request, int left, int top,
                          int userType)
{
    FrameModel f;
    f.className = frame_class::kItemsFrame;
    f.w = 347;
    f.h = 200;
    FrameItem caption = PartItem("QNumText", ControlType::Label, 6, 4, 334, 16, u"Soru 1", FrameFont(13, true, true));
    caption.color = colours::kNavy;
    caption.link = true;
    caption.wordWrap = true;
    f.add(std::move(caption));
    const FontSpec bold = FrameFont(11, true);
    for (int c = 0; c < 6; ++c) {
        // Columns are 46 apart and 40 wide, and the offset of 12 centres the 17 wide gauge: column
        // 2 starts at 154 and its gauge at 166.
        const int x = 62 + c * 46;
        const FrameColor fore = c < 4 ? colours::kMaroon : kFrameGray;
        f.gauges.push_back(
            PartGauge(c < 5 ? std::string("Q") + kColumns[c] : "QEmpty", x + 12, 24, 17, 89, fore, colours::kWhite));
        FrameItem letter =
            PartItem(Named("T", c), ControlType::StaticText, x, 118, 40, 16,
                     c < 5 ? std::u16string(1, static_cast<char16_t>(u'A' + c)) : u"Boş", bold, FrameAlign::Centre);
        letter.color = c < 5 ? colours::kMaroon : colours::kBlack;
        f.add(std::move(letter));
        f.add(PartItem(Named("S", c), ControlType::StaticText, x, 140, 40, 16, {}, bold, FrameAlign::Centre));
        f.add(PartItem(Named("P", c), ControlType::StaticText, x, 162, 40, 16, {}, bold, FrameAlign::Centre));
    }
    for (auto [name, y, text] :
         {std::tuple{"StaticText1", 118, u"Seçenek "}, std::tuple{"StaticText3", 140, u"Öğrenci  "},
          std::tuple{"StaticText2", 162, u"Yüzde"}}) {
        FrameItem label = PartItem(name, ControlType::StaticText, 2, y, 60, 16, text, bold);
        label.color = kFrameGray;
        f.add(std::move(label));
    }
    // Comes after the layout, because texts find items by name, and before the figures, because a
    // text table would overwrite their captions.
    ApplyFrameTexts(f, "ItemsFrame", userType);
    f.keepRequest(request);
    f.objectName = NameOf("Q%d_%d", row.question, booklet);
    f.fields.BookletSet = booklet;

    FrameItem* q = f.item("QNumText");
    q->caption = GetText("NoForm", "MiscItems", 7) + u" " + IntText(row.question) + u" ( " + row.sectionName + u" " +
                 IntText(row.numberInSection) + u" )";
    // A cancelled question is marked in its caption and can no longer be followed as a link.
    if (row.cancelled != 0) {
        q->caption += u"[" + GetText("NoForm", "MiscItems", 8) + u"]";
        q->link = false;
        q->enabled = false;
    }
    f.x = left;
    f.y = top;

    // A fill-in question uses two columns and the empty one: C, D and E are hidden with their
    // gauges, and the first two headings are replaced. This case wins if the row is marked
    // open-ended too.
    if (row.fillIn != 0) {
        for (int c = 2; c < 5; ++c) {
            f.gauges[static_cast<std::size_t>(c)].visible = false;
            for (const char* prefix : {"T", "S", "P"}) f.item(Named(prefix, c))->visible = false;
        }
        f.item("TA")->caption = u"D";
        f.item("TB")->caption = u"Y";
    } else if (row.openEnded != 0 && row.essay != nullptr) {
        // For an open-ended question the headings show the credit each choice stands for, and 0
        // for empty, in place of the letters.
        for (int c = 0; c < 5; ++c)
            f.item(Named("T", c))->caption = IntText(EssayChoiceCredit(*row.essay, static_cast<char16_t>(u'A' + c)));
        f.item("TEmpty")->caption = u"0";
        f.item("StaticText1")->caption = u"AU Puan %";
    }
    // A key outside A to E highlights nothing. Otherwise its distance from 'A' is the column, so
    // 'C' recolours gauge 2 and the items TC, SC and PC.
    if (row.key >= u'A' && row.key <= u'E') {
        const int c = row.key - u'A';
        f.gauges[static_cast<std::size_t>(c)].color = colours::kLime;
        for (const char* prefix : {"T", "S", "P"}) f.item(Named(prefix, c))->color = colours::kLime;
    }
    const int n = row.counted;
    for (int c = 0; c < 6; ++c) {
        const int value = c < 5 ? row.count[c] : row.empty;
        f.item(Named("S", c))->caption = IntText(value);
        // With nobody counted the counts are still written, but the gauges and percentages are
        // left as they were, which avoids dividing by zero.
        if (n > 0) {
            // Three choices with 1 of 3 students each show 33, so a row need not add up to 100.
            const int p = 100 * value / n; // truncated, as the frame always showed it
            f.gauges[static_cast<std::size_t>(c)].progress = p;
            f.item(Named("P", c))->caption = PercentText(IntText(p));
        }
    }
    return f;
}

// Gives the band 1 to 5 of score x, each band 20 * s wide, or 0 when it lies in none. With s = 5 a
// score of 250 is in band 3, above 200 and up to 300.
int ScoreBand(double x, double s)
{
    // The 0.01 lets a score just over a limit stay in the lower band. Bands are tried upwards, so
    // with s = 1 a score of 20.005 gives 1 although band 2 would accept it too.
    if (x >= 0 && x <= 20 * s + 0.01) return 1;
    for (int b = 2; b <= 5; ++b)
        if (x > 20 * (b - 1) * s && x <= 20 * b * s + 0.01) return b;
    return 0;
}

ExamStatsFigures ComputeExamStats(const Exam& exam, const ExamInstance& instance)
{
    ExamStatsFigures fig;
    // Exams with a non-zero Evaluation have bands reaching to 500, the others to 100.
    const double scale = exam.Evaluation != 0 ? 5.0 : 1.0;
    std::vector<double> xs;
    // The figures of the scores are those of the students with a score, as
    // the group averages have them; every sheet counts as read.
    ScoreMean mean;
    for (const Eval* e = instance.evals.head; e != nullptr; e = e->next) {
        const EvalSect* whole = e->sections.head;
        // An evaluation without sections is passed over entirely; the first section supplies the
        // score used here.
        if (whole == nullptr) continue;
        const double x = whole->Score;
        ++fig.count;
        const bool scored = ScoreComputed(exam, x);
        mean.add(x, scored);
        // An unscored sheet has been counted by now but stays out of the extremes, the bands and
        // the deviation.
        if (!scored) continue;
        xs.push_back(x);
        if (x > fig.highest) fig.highest = x;
        if (x < fig.lowest) fig.lowest = x;
        // Bands count from 1 and the array from 0; a score outside the bands still enters the
        // average and extremes.
        if (const int band = ScoreBand(x, scale); band > 0) ++fig.bands[band - 1];
    }
    fig.scored = mean.scored;
    if (mean.any()) {
        fig.average = mean.mean();
        // Needs a second pass, since the average is known only after the first; that is why the
        // scores were kept. The sum is divided by the number of scores, not one less: 40 and 60
        // with average 50 give 200 / 2 and a deviation of 10.
        double squares = 0.0;
        for (double x : xs) squares += (x - fig.average) * (x - fig.average);
        fig.deviation = std::sqrt(squares / mean.scored);
    }
    return fig;
}

// The unnamed int parameter is not used.
FrameModel FillExamStatsFrame(const Exam& exam, const ExamInstance& instance, int, int left, int top, int userType)
{
    FrameModel f;
    f.className = frame_class::kExamStatsFrame;
    f.w = 713;
    f.h = 243;
    const FontSpec bold = FrameFont(13, true);
    f.add(PartItem("StatsLabel", ControlType::StaticText, 8, 8, 200, 22, u" İstatistik", bold));
    f.add(PartItem("ValueLabel", ControlType::StaticText, 208, 8, 110, 22, u"Değer", bold, FrameAlign::Centre));
    struct Row {
        const char* caption;
        const char* value;
        const char16_t* text;
    };
    static constexpr Row kRows[] = {{"NumScanLbl", "NumScan", u" Tarama Sayısı"},
                                    {"AvrScoreLbl", "AverageScore", u" Ortalama Puan"},
                                    {"StdDevLbl", "StdDev", u" Standart Sapma"},
                                    {"LeastLbl", "MinScore", u" En Düşük Puan"},
                                    {"HighestLbl", "MaxScore", u" En Yüksek Puan"}};
    // Rows are 24 apart and 22 high, leaving a gap of 2 between them. The value captions set here
    // are placeholders, replaced once the figures are known.
    for (int r = 0; r < 5; ++r) {
        const FrameColor back = r % 2 == 0 ? colours::kWhite : colours::kBtnFace;
        FrameItem label =
            PartItem(kRows[r].caption, ControlType::StaticText, 8, 32 + r * 24, 200, 22, kRows[r].text, FrameFont(13));
        label.background = back;
        f.add(std::move(label));
        FrameItem value = PartItem(kRows[r].value, ControlType::StaticText, 208, 32 + r * 24, 110, 22, u"%100",
                                   FrameFont(13, true, true), FrameAlign::Centre);
        value.background = back;
        f.add(std::move(value));
    }
    f.add(PartItem("StaticText1", ControlType::StaticText, 360, 8, 300, 22, u"Öğrenci Dağılımı ", bold));
    // These suffixes name the count items and gauges, and the count items are found again through
    // them when the figures are written.
    static constexpr const char* kBands[5] = {"0_20", "21_40", "41_60", "61_80", "81_100"};
    const FrameColor fores[5] = {colours::kRed, colours::kMaroon, colours::kOlive, colours::kTeal, colours::kGreen};
    for (int b = 0; b < 5; ++b) {
        const int x = 380 + b * 60;
        FrameItem num = PartItem(std::string("Num") + kBands[b], ControlType::StaticText, x - 10, 34, 40, 16, u"(54)",
                                 FrameFont(11, true), FrameAlign::Centre);
        num.color = kFrameGray;
        f.add(std::move(num));
        f.gauges.push_back(PartGauge(std::string("Dist") + kBands[b], x + 2, 52, 17, 89, fores[b], colours::kMaroon));
        // Gives StaticText9 to StaticText13, each showing its band's upper limit: b = 2 makes
        // StaticText11 with 60. The limits are percentages, so they hold for either score scale.
        FrameItem limit = PartItem("StaticText" + std::to_string(9 + b), ControlType::StaticText, x - 10, 144, 40, 16,
                                   PercentText(IntText(20LL * (b + 1))), FrameFont(11, true), FrameAlign::Centre);
        limit.color = fores[b];
        f.add(std::move(limit));
    }
    f.add(PartItem("StaticText14", ControlType::StaticText, 380, 166, 280, 20, u"Puan Aralığı", bold,
                   FrameAlign::Centre));
    ApplyFrameTexts(f, "ExamStatsFrame", userType);
    f.objectName = NameOf("S_%d", exam.EID);
    f.fields.ExamId = exam.EID;
    f.fields.InstanceId = instance.InstanceID;
    f.x = left;
    f.y = top;

    const ExamStatsFigures fig = ComputeExamStats(exam, instance);
    for (int b = 0; b < 5; ++b) {
        f.item(std::string("Num") + kBands[b])->caption = u"(" + IntText(fig.bands[b]) + u")";
        // The share is of the sheets read, not of the scored ones: 4 in a band with 10 sheets, 8
        // of them scored, gives 40. The bars may thus add up to less than 100.
        if (fig.count > 0) f.gauges[static_cast<std::size_t>(b)].progress = 100 * fig.bands[b] / fig.count;
    }
    f.item("NumScan")->caption = IntText(fig.count);
    f.item("AverageScore")->caption = FrameNumber(fig.average, 4, 2);
    f.item("StdDev")->caption = FrameNumber(fig.deviation, 4, 2);
    // Without any score the running extremes were never replaced.
    f.item("MinScore")->caption = fig.scored > 0 ? FrameNumber(fig.lowest, 4, 2) : u"-";
    f.item("MaxScore")->caption = fig.scored > 0 ? FrameNumber(fig.highest, 4, 2) : u"-";
    return f;
}

} // namespace zembrik
