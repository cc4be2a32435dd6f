// The Reports tab's Excel button: the kinds reach their exporters, the score
// list goes by the current exam's format, the file lands in the log folder
// and opens, and a failure leaves its text on the status bar.

#include "excel_fixture.h"

#include "app/platform/qt_app.h"
#include "app/support/report_fixture.h"

#include "exports/register.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "report_model/exam_summary.h"
#include "report_model/frame_classes.h"
#include "report_model/report_frames.h"
#include "reports/reports_tab.h"

#include "model/exam_records.h"
#include "model/settings_files.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <fstream>

namespace zembrik {
namespace {

// The controller's host points at `pending`, `current`, `adjustments` and `tab`, and showStatus
// captures `this`, so all of them must outlive `reports`. `app` stands first because a QWidget
// such as `tab` needs the Qt application object to exist.
struct ExcelButton : ::testing::Test {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts;
    ReportData data;
    test::ScratchFolder folder;
    bool pending = false;
    CurrentSelections current;
    AdjustmentInfo adjustments{};
    QWidget tab;
    std::unique_ptr<ReportsController> reports;
    std::vector<QString> status;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        texts = test::InstallExcelMarkerTexts();
        data = GenerateReportData();
        SetDefaultAdjustments(adjustments);
        SetAppFileOpener(&opener);
        SetAppDialogs(&dialogs);
        current.CurrentExam = data.reportExam;
        current.CurrentInstance = data.instance;
        ReportsHost host;
        host.pending = &pending;
        host.current = &current;
        host.adjustments = &adjustments;
        host.dbFolder = folder.path / "db";
        host.tabPage = &tab;
        host.showStatus = [this](const QString& s) { status.push_back(s); };
        host.userType = [] { return 3; };
        reports = std::make_unique<ReportsController>(host);
        RegisterReportExports(*reports);
    }
    // The controller goes first, while everything its host points at still exists. The opener and
    // dialogs are members too, so the pointers set in SetUp are cleared before a later test could
    // reach destroyed objects.
    void TearDown() override
    {
        reports.reset();
        SetAppFileOpener(nullptr);
        SetAppDialogs(nullptr);
        FreeReportData();
        ClearTextTables();
    }

    // The frame at which the exporter of the kind opens its sheet: a page
    // without it has nothing to write.
    static FrameModel SheetOpening(const ReportHeaderInfo& info)
    {
        // Kinds 3 and 7 open with frames built from a ReportTitleInfo instead of a
        // ReportHeaderInfo, so the class text is copied across.
        ReportTitleInfo pupil;
        pupil.schoolClass = info.schoolClass;
        FrameModel row;
        switch (info.kind) {
        case 3:
            return FillStReportsHdrFrm(0, 0, pupil, {});
        case 7:
            return FillStExamSummaryHdrFrm(0, 0, pupil, {});
        case 8:
            row.className = frame_class::kRootReportFrame;
            return row;
        case 9:
            row.className = frame_class::kSelectItemFrame;
            return row;
        default:
            return FillReportsHdrFrm(info, 0, 0, {});
        }
    }

    // A page of the frame that opens the sheet, shown for a request of `kind`.
    void show(int kind)
    {
        ReportHeaderInfo info;
        info.kind = kind;
        info.schoolClass = u"Okul / 9-A";
        reports->ItemAnalysisReport->addFrame(SheetOpening(info));
        pending = false; // as after the timer built the previous page
        QueueReport(reports->spine, [&](ReportRequest& r) { r.Kind = static_cast<std::int8_t>(kind); });
    }
    std::vector<std::filesystem::path> written() const
    {
        std::vector<std::filesystem::path> out;
        // directory_iterator throws on a missing folder, and SetUp does not create the log folder.
        if (std::filesystem::exists(folder.path / "log"))
            for (const auto& e : std::filesystem::directory_iterator(folder.path / "log")) out.push_back(e.path());
        return out;
    }
};

TEST_F(ExcelButton, KindsReachTheirExportersAndTheFileOpens)
{
    // Each pair is a report kind and the number of the ReportItems text that starts its file name:
    // kind 4 gives NoForm.ReportItems.10_ and then the time stamp.
    const std::pair<int, int> titles[] = {{1, 0}, {2, 2},  {3, 8},  {4, 10},  {5, 14},  {6, 4},
                                          {7, 6}, {8, 20}, {9, 22}, {10, 16}, {14, 24}, {16, 26}};
    for (const auto& [kind, entry] : titles) {
        SCOPED_TRACE(kind);
        reports->ItemAnalysisReport->clearPage();
        status.clear();
        show(kind);
        const std::size_t before = opener.opened.size();
        reports->ExcelButtonClick();
        // Fatal, because back() on an empty list is undefined and on an unchanged one would give
        // the previous kind's file.
        ASSERT_EQ(opener.opened.size(), before + 1);
        const std::filesystem::path file = opener.opened.back().toLocalFile().toStdString();
        EXPECT_EQ(file.parent_path(), folder.path / "log");
        // The underscore ends the number: without it the prefix for entry 2 would also accept
        // entries 20, 22, 24 and 26.
        EXPECT_TRUE(file.filename().string().starts_with("NoForm.ReportItems." + std::to_string(entry) + "_")) << file;
        EXPECT_TRUE(std::filesystem::exists(file));
        // At least two entries make front and back different messages: the busy text, then the
        // empty text that clears it.
        ASSERT_GE(status.size(), 2u);
        EXPECT_EQ(status.front(), QStringLiteral("NoForm.Message.51"));
        EXPECT_TRUE(status.back().isEmpty());
    }
}

TEST_F(ExcelButton, ScoreListGoesByTheCurrentExamsFormat)
{
    // The class list (title entry 10) serves every exam but the four-test
    // national format, whose own list exporter writes another workbook.
    Exam national{};
    national.Evaluation = 2;
    struct Case {
        Exam* own;
        Exam* catalogue;
        bool exported;
        bool classList;
    };
    // CurrentMyExam wins over CurrentExam: the first case exports the national workbook although
    // the catalogue exam would give the class list. With neither set, nothing is exported. The
    // last case also leaves `current` without a pointer to the local `national`.
    for (const Case& c : {Case{&national, data.reportExam, true, false}, Case{nullptr, nullptr, false, false},
                          Case{nullptr, &national, true, false}, Case{nullptr, data.reportExam, true, true}}) {
        current.CurrentMyExam = c.own;
        current.CurrentExam = c.catalogue;
        reports->ItemAnalysisReport->clearPage();
        show(4);
        const std::size_t before = opener.opened.size();
        reports->ExcelButtonClick();
        ASSERT_EQ(opener.opened.size(), before + (c.exported ? 1 : 0));
        if (!c.exported) continue;
        const std::filesystem::path file = opener.opened.back().toLocalFile().toStdString();
        EXPECT_EQ(file.filename().string().starts_with("NoForm.ReportItems.10_"), c.classList) << file;
    }
}

TEST_F(ExcelButton, KindsWithoutAnExporterAndNoRequestDoNothing)
{
    reports->ExcelButtonClick(); // no current request
    // show() still puts a header frame on the page for these kinds, so the page is not empty; it
    // is the kind that stops the export.
    for (int kind : {0, 13, 17, 25}) {
        show(kind);
        reports->ExcelButtonClick();
    }
    EXPECT_TRUE(written().empty());
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(ExcelButton, AFailedExportKeepsItsTextAndTheNextClickClearsIt)
{
    {
        // A plain file takes the name of the log folder, so the folder cannot be created. The
        // inner block closes the stream before the click.
        std::ofstream(folder.path / "log") << "not a folder";
    }
    show(6);
    reports->ExcelButtonClick();
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(status.back(), QStringLiteral("NoForm.Message.37"));
    std::filesystem::remove(folder.path / "log");
    // No new show() is needed: the request and its page survive the failure, so removing the file
    // is enough for the same click to succeed.
    reports->ExcelButtonClick();
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(status.back().isEmpty());
}

} // namespace
} // namespace zembrik
