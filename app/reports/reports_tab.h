#pragma once
// The Reports tab: its button panel, the report page and the report timer's
// dispatch of the current request by kind, with back, forward, home, the
// teacher filter and the options dialog. UI thread only.

#include "reports/report_kinds.h"
#include "reports/report_page.h"

#include "report_model/report_card_inputs.h"

#include "model/current_selections.h"
#include "model/settings_records.h"
#include "scoring/scoring_context.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace zembrik {

// A print of more pages than this (copies included) says how many and asks
// before it starts.
inline constexpr int kLongPrintPages = 1000;

class ReportOptForm;
class CombinedReports;
class ReportPrinting;

struct ReportsHost {
    bool* pending = nullptr;
    CurrentSelections* current = nullptr;
    AdjustmentInfo* adjustments = nullptr;
    std::filesystem::path dbFolder;
    std::filesystem::path logFolder;    // report files go here
    QWidget* tabPage = nullptr;         // the page of the Reports tab
    QComboBox* teacherSelect = nullptr; // moved into the tab's panel
    QTimer* timer = nullptr;            // the report timer
    std::function<void(const QString&)> showStatus;
    std::function<int()> userType;
    std::function<bool()> developerMode;
    std::function<std::vector<int>()> studentListIds, schoolIds, teacherItemIds, examRowIds, myExamRowIds;
    std::function<void()> refreshExamLabels;
    std::function<bool()> saveDatabase;
    std::function<const CoefficientTables*()> tables;
    std::function<bool()> tabEnabled;
    // The class selector's classes and its number of entries; the scans page.
    std::function<std::vector<int>()> classIds;
    std::function<int()> classSelectEntries;
    std::function<void()> showScansTab;
};

class ReportsController : public QObject {
    Q_OBJECT
public:
    explicit ReportsController(ReportsHost host, QObject* parent = nullptr);

    ReportSpine spine;
    ReportKindTable kinds;
    ReportPage* ItemAnalysisReport = nullptr;
    QPushButton *PrintBtn = nullptr, *HomeBtn = nullptr, *NextBtn = nullptr, *PrevBtn = nullptr, *PDFButton = nullptr,
                *ExcelButton = nullptr, *ReportSettingsBtn = nullptr;
    QLabel* Label4 = nullptr;
    ReportOptForm* ReportOptions = nullptr;
    // The combined reports' state and the Print button's run.
    CombinedReports* combined = nullptr;
    ReportPrinting* printing = nullptr;
    // Set when an export ended with its failure text, which then stays on
    // the status bar instead of being cleared.
    bool keepExportStatus = false;
    // A print or a report file of more pages than this says how many and
    // asks before it starts.
    int longFilePages = kLongPrintPages;

    ScoringContext scoringContext() const;
    const ReportsHost& host() const { return host_; }
    // Whether a build runs now (a message box of a builder may nest an event loop).
    bool building() const { return building_; }
    // Whether an export or a print reads the page now; the timer then
    // leaves the page alone, though the progress dialog lets it tick.
    bool exporting() const { return exporting_ > 0; }
    class PageInUse {
    public:
        explicit PageInUse(ReportsController& c) : c_(c) { ++c_.exporting_; }
        ~PageInUse() { --c_.exporting_; }
        PageInUse(const PageInUse&) = delete;
        PageInUse& operator=(const PageInUse&) = delete;

    private:
        ReportsController& c_;
    };

    // The page's frames get their clicks through here.
    void wireFrame(ReportFrame* frame);
    // A note on the page built now (why it shows nothing), on the status
    // bar until the next page is built.
    void showPageNote(const QString& text);
    // The page built now stopped part way for `why`: the status bar says so
    // and that it does not print, and Print is off until a whole page is built.
    void showIncompletePage(PageFailure why);

public slots:
    void ReportTimerTimer();
    void UpdateHistoryButtons();
    void HomeBtnClick();
    void NextBtnClick();
    void PrevBtnClick();
    void TeacherSelectChange(int index);
    void ReportsTabShow();
    void ReevaluateCurrentInstance();
    void ReportSettingsBtnClick();
    void ExcelButtonClick();
    void PDFButtonClick();
    // Logout: the history, the id lists, the flag and the page go.
    void ResetForLogout();
    void ApplyTexts();

private:
    int ShowReportCatalogue(BuildCall& call);
    int ShowSelectList(BuildCall& call);
    int ShowScoreList(BuildCall& call);
    // Builds the page behind the progress dialog, which shows with Cancel
    // once the build has taken half a second; the window paints at each of
    // the build's steps. False when Cancel was pressed: nothing of the page
    // stays, the select lists are as they were, and the request leaves the
    // history so the page before it is shown again.
    bool BuildBehindProgress(const ReportKindEntry& entry, BuildCall& call);
    void RunExport(bool excel);
    void BuildPanel();

    ReportsHost host_;
    bool building_ = false;
    int exporting_ = 0;
    bool pageNote_ = false;
};

// The message shown when a builder fails (the page keeps what it placed).
inline constexpr const char* kBuildFailedForm = "NoForm";

} // namespace zembrik
