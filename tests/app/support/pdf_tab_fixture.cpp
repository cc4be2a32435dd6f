/*
 * Runs a ReportsController on generated report data, with a recording file opener, scripted
 * dialogs and a temporary folder in place of the desktop. SetUp hands the host pointers and
 * callbacks into the fixture's own members, so a test can change userType or current and the
 * controller sees it at its next read. Build pushes a request through the spine and one timer
 * call, after which Models and Written give the resulting frames and files.
 */
#include "app/support/pdf_tab_fixture.h"

#include "model/settings_files.h"

#include <QComboBox>

#include <algorithm>
#include <random>

namespace zembrik::test {

void PdfTab::SetUp()
{
    texts = InstallMarkerTexts();
    data = GenerateReportData();
    ASSERT_NE(data.instance, nullptr);
    SetDefaultAdjustments(adjustments);
    std::random_device seed;
    // A random suffix keeps test processes that run side by side out of each other's folder.
    work = std::filesystem::temp_directory_path() / ("zembrik_pdf_" + std::to_string(seed()));
    log = work / "log";
    std::filesystem::create_directories(log);
    std::filesystem::create_directories(work / "db");
    SetAppFileOpener(&opener);
    SetAppDialogs(&dialogs);
    auto* tab = new QWidget(&window);
    tab->resize(1000, 700);
    auto* teachers = new QComboBox(&window);
    teachers->addItem(QStringLiteral("---"));
    current.CurrentExam = data.reportExam;
    current.CurrentInstance = data.instance;
    ReportsHost host;
    host.pending = &pending;
    host.current = &current;
    host.adjustments = &adjustments;
    host.dbFolder = work / "db";
    host.tabPage = tab;
    host.teacherSelect = teachers;
    host.showStatus = [this](const QString& s) {
        status = s;
        statuses.push_back(s);
    };
    host.userType = [this] { return userType; };
    host.schoolIds = [] {
        std::vector<int> ids;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) ids.push_back(s->ScID);
        return ids;
    };
    host.classIds = [] {
        std::vector<int> ids;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) ids.push_back(c->CID);
        return ids;
    };
    host.classSelectEntries = [] { return Lists().Classes.count + 1; };
    reports = std::make_unique<ReportsController>(host);
    RegisterReportExports(*reports);
}

void PdfTab::TearDown()
{
    // The controller goes first, since its host points into this fixture and its callbacks read
    // the lists freed below.
    reports.reset();
    SetAppFileOpener(nullptr);
    SetAppDialogs(nullptr);
    FreeReportData();
    ClearTextTables();
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
}

void PdfTab::Build(const std::function<void(ReportRequest&)>& fill)
{
    ASSERT_TRUE(QueueReport(reports->spine, fill));
    reports->ReportTimerTimer();
    ASSERT_FALSE(pending);
}

std::vector<const FrameModel*> PdfTab::Models() const { return reports->ItemAnalysisReport->models(); }

std::vector<std::filesystem::path> PdfTab::Written() const
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With an error code, a folder that can't be read gives an empty list instead of throwing. The
    // iterator's order is unspecified, hence the sort.
    for (const auto& e : std::filesystem::directory_iterator(log, ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace zembrik::test
