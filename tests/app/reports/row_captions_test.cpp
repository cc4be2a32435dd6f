// The student rows of every list keep the student's number apart from the
// name, and a caption the frame cannot show whole shows whole in its tool tip.

#include "app/support/combined_fixture.h"

#include "app/platform/qt_app.h"

#include "report_render/frame_painter.h"
#include "reports/frame_widget.h"

#include "report_model/combined_frames.h"
#include "report_model/exam_summary.h"
#include "report_model/multi_exam_summary.h"
#include "report_model/report_frames.h"
#include "report_model/score_lists.h"
#include "report_model/ygs_lists.h"

#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include "model/language_file.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zembrik {
namespace {

// Columns of the item's box that hold ink (darker than the background).
std::vector<int> InkColumns(const QImage& image, const FrameItem& item)
{
    std::vector<int> out;
    for (int x = item.x; x < item.x + item.w && x < image.width(); ++x)
        for (int y = std::max(item.y, 0); y < item.y + item.h && y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                out.push_back(x);
                break;
            }
    return out;
}

TEST_F(CombinedFixture, TheStudentNumberStandsApartFromTheName)
{
    PageSerials serials;
    test::QtApp app;
    const ExamInstance* instance = ygs->instances.head;
    const Eval* e = instance->evals.head;
    ASSERT_NE(e, nullptr);
    Student st = *FindStudent(Lists(), e->SID);
    st.ZembrikID = 100;
    st.Name = u"Ömer";
    st.Last = u"Türkmen";
    Scan* sheet = FindScan(instance, e->SID);
    const std::pair<const char*, FrameModel> rows[] = {
        {"combined YGS-LYS", FillCombinedRowFrame(false, Lists(), st, e, colours::kWhite, {}, 0, 0, 8)},
        {"combined TYT-AYT", FillCombinedRowFrame(true, Lists(), st, e, colours::kWhite, {}, 0, 0, 8)},
        {"four-test list", FillYGSFrame(serials, Lists(), 0, 0, {}, colours::kWhite, e, &st, ygs, 8)},
        {"score list", FillScoresFrame(Lists(), 2, 0, 0, {}, colours::kWhite, e, sheet, &st, ygs, {8, 0})},
    };
    for (const auto& [name, row] : rows) {
        SCOPED_TRACE(name);
        const QImage image = FrameImage(row);
        const std::vector<int> number = InkColumns(image, *row.item("StNoText"));
        const std::vector<int> student = InkColumns(image, *row.item("StudentNameText"));
        ASSERT_FALSE(number.empty());
        ASSERT_FALSE(student.empty());
        // At least a space's width of paper between "100" and "Ömer".
        EXPECT_GE(student.front() - number.back() - 1, 3);
    }
}

// A score of four figures (a sum of weights) shows whole in the student exam
// summary: the score column of the caption and of every row widens to the
// widest score, the ranks after it moving right.
TEST_F(CombinedFixture, TheExamSummaryScoreColumnHoldsTheWidestScore)
{
    test::QtApp app;
    ExamInstance* instance = ygs->instances.head;
    std::vector<PageFrame> page;
    page.push_back({FillStudentExamSummaryHeaderFrame(0, 0, colours::kInfoBk, *Lists().Students.head, 8), nullptr});
    const double scores[] = {412.5, 2984.56};
    Eval* e = instance->evals.head;
    for (double score : scores) {
        ASSERT_NE(e, nullptr);
        EvalSect* whole = e->sections.head;
        while (whole != nullptr && whole->SectionID != 0) whole = whole->next;
        ASSERT_NE(whole, nullptr);
        whole->Score = score;
        page.push_back({FillStudentExamSummaryFrame(0, 0, {}, colours::kWhite, e, *FindStudent(Lists(), e->SID),
                                                    instance, *ygs, instance, 8),
                        nullptr});
        e = e->next;
    }
    const auto cut = [](const FrameModel& row) {
        const FrameItem& s = *row.item("Score");
        return !CutTextAt(row, QPoint(s.x + s.w / 2, s.y + s.h / 2)).isEmpty();
    };
    ASSERT_TRUE(cut(page.back().frame)) << "the designed column holds four figures: the case shows nothing";
    const int width = page.back().frame.w;
    std::vector<PageFrame> fitting;
    fitting.push_back({page[1].frame, nullptr});
    FitStudentExamSummaryScores(page, CaptionWidthPx);
    const FrameItem& caption = *page.front().frame.item("Score");
    for (std::size_t i = 1; i < page.size(); ++i) {
        const FrameModel& row = page[i].frame;
        SCOPED_TRACE(Utf16ToUtf8(row.item("Score")->caption));
        EXPECT_FALSE(cut(row));
        const FrameItem& score = *row.item("Score");
        EXPECT_EQ(score.x, caption.x);
        EXPECT_EQ(score.w, caption.w);
        for (const char* rank : {"ClassOrder", "SchoolOrder", "GeneralOrder"}) {
            EXPECT_GE(row.item(rank)->x, score.x + score.w) << rank;
            EXPECT_EQ(row.item(rank)->x, page.front().frame.item(rank)->x + (rank[0] == 'G' ? 1 : 0)) << rank;
        }
        EXPECT_EQ(row.w, width + score.w - 55);
    }
    // A page whose scores fit keeps its design.
    ASSERT_FALSE(cut(fitting.front().frame));
    FitStudentExamSummaryScores(fitting, CaptionWidthPx);
    EXPECT_EQ(fitting.front().frame.item("Score")->w, 55);
    EXPECT_EQ(fitting.front().frame.item("ClassOrder")->x, 558);
    EXPECT_EQ(fitting.front().frame.w, width);
}

// The score captions keep their column: the courses' captions never cover
// them, whatever the column width.
TEST_F(CombinedFixture, ScoreListHeadingsLeaveTheScoreCaptionsTheirColumn)
{
    const Exam* exam = examOfKind(0) != nullptr ? examOfKind(0) : ygs;
    for (const FrameModel& f : {FillScoresHeaderFrame(3, 0, 0, {}, colours::kInfoBk, nullptr, nullptr, exam),
                                FillScoresFooterFrame(4, 0, 0, {}, colours::kInfoBk, nullptr, nullptr, exam)}) {
        SCOPED_TRACE(f.className);
        for (const char* score : {"ScoreTypeHeaderText", "ScoreTypeExp", "Score_Text"}) {
            const FrameItem& s = *f.item(score);
            ASSERT_GT(s.w, 100) << "a column this wide reached under the courses' captions";
            for (const char* lessons : {"BasicLessonsText", "BasicLessonsExp"}) {
                const FrameItem& l = *f.item(lessons);
                const bool apart = s.x + s.w <= l.x || l.x + l.w <= s.x || s.y + s.h <= l.y || l.y + l.h <= s.y;
                // Overlapping by the few pixels the score column reaches under the grid, unfilled.
                EXPECT_TRUE(apart || (l.transparent && l.x + 10 >= s.x + s.w)) << score << " under " << lessons;
            }
        }
    }
}

// The fixed labels of the reports' title blocks ("Okul/Şube", "Teacher",
// ...) show whole in either language: an English label cut to "School/Cl…"
// reads on every page and every print.
TEST(CaptionFit, TitleBlockLabelsShowWholeInEitherLanguage)
{
    test::QtApp app;
    for (const char* file : {"Language_en.xml", "Language_tr.xml"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db" / file).ok);
        const ReportTitleInfo title;
        const ReportHeaderInfo header;
        const FrameContext context{8, nullptr};
        for (const FrameModel& f :
             {FillReportsHdrFrm(header, 0, 0, context), FillStReportsHdrFrm(0, 0, title, context),
              FillStExamSummaryHdrFrm(0, 0, title, context), FillCombinedReportsHdrFrm(false, header, 0, 0, 4),
              FillCombinedReportsHdrFrm(true, header, 0, 0, 4)}) {
            SCOPED_TRACE(f.className);
            int labels = 0;
            for (const FrameItem& i : f.items) {
                if (i.type != ControlType::StaticText || i.caption.empty() || !i.visible) continue;
                ++labels;
                EXPECT_TRUE(CutTextAt(f, QPoint(i.x + i.w / 2, i.y + i.h / 2)).isEmpty())
                    << i.name << " \"" << Utf16ToUtf8(i.caption) << "\" in " << i.w << " px";
            }
            EXPECT_GE(labels, 4);
        }
    }
}

// The combined summary's column captions under each exam ("Puan", "Net",
// "Başarı %") show whole in either language.
TEST_F(CombinedFixture, CombinedSummaryColumnCaptionsShowWholeInEitherLanguage)
{
    test::QtApp app;
    const std::vector<SummaryExam> exams = {{ygs->EID, 0}, {tyt->EID, 0}};
    for (const char* file : {"Language_en.xml", "Language_tr.xml"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db" / file).ok);
        const FrameModel header =
            FillCombinedExamSummaryHeaderFrame(Lists(), nullptr, nullptr, exams, colours::kInfoBk, {}, 0, 0, nullptr);
        const GridModel& sub = *header.grid("SubHeaderGrid");
        ASSERT_EQ(sub.colCount(), 6);
        int x = sub.x;
        for (int c = 0; c < sub.colCount(); ++c) {
            const int w = sub.colWidths[static_cast<std::size_t>(c)];
            EXPECT_TRUE(CutTextAt(header, QPoint(x + w / 2, sub.y + sub.rowHeights[0] / 2)).isEmpty())
                << Utf16ToUtf8(sub.text(c, 0)) << " in " << w << " px";
            x += w;
        }
    }
}

TEST(CaptionFit, LongCaptionsWrapWhereThereIsRoomAndShowWholeInTheToolTip)
{
    test::QtApp app;
    FrameModel f;
    f.className = "TTestFrame";
    f.w = 400;
    f.h = 100;
    FrameItem tall;
    tall.name = "Tall"; // room for three lines
    tall.type = ControlType::Label;
    tall.caption = u"Sınıf-Okul Sırası / Toplam";
    tall.x = 0;
    tall.y = 0;
    tall.w = 90;
    tall.h = 54;
    f.add(tall);
    FrameItem flat = tall; // one line only
    flat.name = "Flat";
    flat.y = 60;
    flat.h = 18;
    f.add(flat);
    GridModel g;
    g.name = "Grid";
    g.x = 200;
    g.y = 0;
    g.resize(2, 1, 70, 50);
    g.cell(0, 0).text = u"Sosyal Bilimler 1(12)"; // three lines fit
    g.cell(1, 0).text = u"Sosyal Bilimler 2 Felsefe Grubu(12)";
    g.w = 140;
    g.h = 50;
    f.grids.push_back(g);

    EXPECT_TRUE(CutTextAt(f, QPoint(10, 10)).isEmpty());
    EXPECT_EQ(CutTextAt(f, QPoint(10, 65)), QStringLiteral("Sınıf-Okul Sırası / Toplam"));
    EXPECT_TRUE(CutTextAt(f, QPoint(210, 10)).isEmpty());
    EXPECT_EQ(CutTextAt(f, QPoint(280, 10)), QStringLiteral("Sosyal Bilimler 2 Felsefe Grubu(12)"));

    // Wrapped: ink on a second line of the tall label, below the first.
    const QImage image = FrameImage(f);
    int inkedLines = 0;
    bool inkBefore = false;
    for (int y = 0; y < 54; ++y) {
        bool ink = false;
        for (int x = 0; x < 90 && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
        if (ink && !inkBefore) ++inkedLines;
        inkBefore = ink;
    }
    EXPECT_GE(inkedLines, 2);

    // The frame's tool tip shows the cut caption whole.
    ReportFrameWidget w(f);
    w.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 65), w.mapToGlobal(QPoint(10, 65)));
    QApplication::sendEvent(&w, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Sınıf-Okul Sırası / Toplam"));
}

} // namespace
} // namespace zembrik
