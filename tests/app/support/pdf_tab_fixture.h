#pragma once
// The Reports tab over the generated report data, with a report folder in
// a temporary directory, a recording file opener and scripted message
// boxes: builds a request's page and presses the PDF button.

#include "app/support/report_fixture.h"

#include "app/platform/qt_app.h"

#include "exports/register.h"
#include "reports/reports_tab.h"

#include "model/current_selections.h"
#include "model/settings_records.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

namespace zembrik::test {

struct PdfTab : ::testing::Test {
    QtApp app;
    ReportData data;
    std::shared_ptr<TextTableSet> texts;
    bool pending = false;
    CurrentSelections current;
    AdjustmentInfo adjustments{};
    QWidget window;
    std::unique_ptr<ReportsController> reports;
    QString status;
    std::vector<QString> statuses;
    int userType = 3;
    std::filesystem::path work, log;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;

    void SetUp() override;
    void TearDown() override;
    // Queues the request, builds its page and checks the build ended.
    void Build(const std::function<void(ReportRequest&)>& fill);
    std::vector<const FrameModel*> Models() const;
    // The files in the report folder.
    std::vector<std::filesystem::path> Written() const;
};

} // namespace zembrik::test
