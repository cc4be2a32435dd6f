// A reader of the report on screen (printing, the exporters) walks a built
// page through the frame models alone: classes, names, positions, captions,
// cells with their fonts and colours, and what the painter draws.

#include "app/support/report_fixture.h"

#include "app/platform/qt_app.h"

#include "report_model/report_frames.h"
#include "report_model/student_card.h"
#include "report_render/frame_painter.h"
#include "reports/report_page.h"

#include "scoring/instance_evaluation.h"

#include <gtest/gtest.h>

#include <QImage>

namespace zembrik {
namespace {

TEST(ReportReader, WalksAStudentPageThroughTheModels)
{
    test::QtApp app;
    auto texts = InstallMarkerTexts();
    ReportData data = GenerateReportData();
    ASSERT_NE(data.instance, nullptr);
    ReportPage page;
    // Two students' title blocks and cards, stacked as a builder stacks them.
    int top = 0;
    int placed = 0;
    for (Scan* s = data.instance->scans.head; s != nullptr && placed < 2; s = s->next) {
        const Student* st = FindStudent(Lists(), s->SID);
        const Eval* eval = FindEval(data.instance, s->SID);
        if (st == nullptr || eval == nullptr) continue;
        ReportTitleInfo info;
        info.id = st->SID;
        info.studentName = st->Name.str() + u" " + st->Last.str();
        info.studentNumber = u"0001";
        top += page.addFrame(FillStReportsHdrFrm(top, 0, info, {3, data.reportExam}))->pageGeometry().height();
        StudentExamResults results;
        const int count = CollectStudentExamResults(st, results, data.reportExam->Evaluation, Lists(), data.context);
        top += page.addFrame(FillStudentCard(top, 0, eval, s, st, data.instance, data.reportExam, false, {},
                                             {&results, count}))
                   ->pageGeometry()
                   .height();
        top += 50;
        ++placed;
    }
    ASSERT_EQ(placed, 2);

    // The reader: frames in creation order, at absolute positions.
    const std::vector<const FrameModel*> frames = page.models();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0]->className, "TStReportsHdrFrm");
    EXPECT_EQ(frames[1]->className, "TShowResultsSectionedFrm");
    EXPECT_EQ(frames[1]->y, frames[0]->y + frames[0]->h);
    EXPECT_EQ(frames[2]->y, frames[1]->y + frames[1]->h + 50);
    EXPECT_EQ(frames[2]->fields.TitleId, frames[3]->fields.StudentId);
    const FrameModel& card = *frames[3];
    const GridModel& answers = *card.grid("StResultGrid");
    int keyRows = 0, ticks = 0;
    for (int row = 1; row < answers.rowCount(); ++row) {
        if (answers.text(0, row).empty()) continue;
        ++keyRows; // the row under a titled row is its answer row
        for (int col = 1; col <= 25; ++col)
            if (const FrameCell* c = answers.find(col, row + 1); c && c->text == std::u16string(1, kTick)) {
                ++ticks;
                EXPECT_EQ(answers.colorOf(col, row + 1), colours::kGreen);
                EXPECT_EQ(answers.fontOf(col, row + 1).family, kFrameFontFamily);
            }
    }
    EXPECT_EQ(keyRows, 8);
    EXPECT_GT(ticks, 0);
    const ChartModel& chart = *card.chart("Chart1");
    ASSERT_TRUE(chart.visible);
    EXPECT_EQ(chart.series[0].points.size(), 3u); // two earlier exams and this one
    EXPECT_EQ(card.fields.ShownSections.front(), data.reportExam->sections.head->Name.str());

    // What the readers draw: the chart at its size, the frame as painted.
    const QImage picture = PaintChart(chart);
    EXPECT_EQ(picture.size(), QSize(990, 222));
    const QImage frame = FrameImage(card);
    EXPECT_EQ(frame.size(), QSize(card.w, card.h));
    // The student's bars are drawn in the series' colour somewhere.
    const QColor bar = ToQColor(chart.series[0].color);
    bool found = false;
    for (int y = 0; y < picture.height() && !found; y += 2)
        for (int x = 0; x < picture.width() && !found; x += 2) found = picture.pixelColor(x, y) == bar;
    EXPECT_TRUE(found);
    FreeReportData();
    ClearTextTables();
}

} // namespace
} // namespace zembrik
