/*
 * Turns requests for reports into what the Reports tab shows. Buttons, links in frames and the
 * teacher box do not build anything themselves: they change the history in the spine, which shares
 * the host's pending flag, and the timer's tick looks up the current request's kind in the table
 * and runs its page, PDF or Excel builder. The tick stands back while a build or an export is
 * under way, since both can let events through. The export buttons instead run the kind's exporter
 * at once, on the page already shown.
 */
#include "reports/reports_tab.h"

#include "reports/answer_report_kinds.h"
#include "reports/combined_kinds.h"
#include "reports/report_card_kinds.h"
#include "reports/report_opt_form.h"
#include "reports/report_printing_run.h"

#include "report_model/build_steps.h"
#include "report_model/frame_classes.h"
#include "report_model/select_pages.h"

#include "model/store_status.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/export_worker.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace zembrik {

namespace {

// Restores the cursor and ends the build whatever the builder did.
class BuildGuard {
public:
    // Keeps references, so both flags must outlive the guard.
    BuildGuard(bool& building, bool& pending) : building_(building), pending_(pending)
    {
        // Raised before the builder runs: a tick that arrives through a nested event loop sees it
        // and returns.
        building_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BuildGuard()
    {
        // Override cursors stack in Qt, so this pops exactly the one the constructor pushed.
        QApplication::restoreOverrideCursor();
        pending_ = false;
        building_ = false;
    }
    // A copy would pop the cursor a second time and lower the flags while the build still runs.
    BuildGuard(const BuildGuard&) = delete;
    BuildGuard& operator=(const BuildGuard&) = delete;

private:
    bool& building_;
    bool& pending_;
};

// FormatUiText puts the report's title into this text for the progress dialog's label.
inline constexpr UiTextRef kReportBuildingText{"NoForm", "ProgressDialogTexts", 0, "s"};

} // namespace

// `host` is moved from here, so the body reads `host_` throughout. The order matters: the page and
// the buttons are null until BuildPanel has run, so only what is registered after it can use them.
ReportsController::ReportsController(ReportsHost host, QObject* parent)
    : QObject(parent), kinds(EmptyReportKindTable()), host_(std::move(host))
{
    // The history lives in the shared lists and is only pointed to; the pending flag likewise
    // stays the host's.
    spine.history = &Lists().ReportHistory;
    spine.pending = host_.pending;
    spine.historyChanged = [this] { UpdateHistoryButtons(); };
    // Kinds are indexes into the table: a kind whose entry has no builder is dropped by the timer
    // without touching the page.
    kinds[8].build = [this](BuildCall& c) { return ShowReportCatalogue(c); };
    kinds[9].build = [this](BuildCall& c) { return ShowSelectList(c); };
    RegisterAnswerReports(*this, host_);
    for (int k : {4, 11, 14})
        kinds[static_cast<std::size_t>(k)].build = [this](BuildCall& c) { return ShowScoreList(c); };
    RegisterCardReports(*this, host_);
    BuildPanel();
    combined = RegisterCombinedReports(*this, host_);
    printing = RegisterReportPrinting(*this, host_);
    ReportOptHost opt;
    opt.adjustments = host_.adjustments;
    opt.dbFolder = host_.dbFolder;
    opt.userType = host_.userType ? host_.userType() : 0;
    opt.reevaluateCurrentInstance = [this] { ReevaluateCurrentInstance(); };
    // Only raises the flag; the rebuild itself happens on a later tick of the timer.
    opt.rebuildReport = [this] { *host_.pending = true; };
    opt.showStatus = host_.showStatus;
    ReportOptions = new ReportOptForm(opt, host_.tabPage);
    // Without a timer nothing here calls the dispatch, and requests stay pending until someone
    // calls the slot.
    if (host_.timer != nullptr) connect(host_.timer, &QTimer::timeout, this, &ReportsController::ReportTimerTimer);
    UpdateHistoryButtons();
}

// Every widget made here ends up under the tab page, which deletes them as their Qt parent; the
// members are plain pointers to them.
void ReportsController::BuildPanel()
{
    QWidget* tab = host_.tabPage;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 4, 4, 4);
    auto* panel = new QWidget(tab);
    panel->setObjectName(QStringLiteral("Panel5"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // The object name is more than a label: ApplyTexts finds the control by it, so a renamed
    // button no longer gets its text from the tables.
    auto button = [&](QPushButton*& out, const char* name, const QString& text, const QString& tip) {
        out = new QPushButton(text, panel);
        out->setObjectName(QLatin1String(name));
        out->setToolTip(tip);
        row->addWidget(out);
    };
    button(PrevBtn, "PrevBtn", QStringLiteral("◀"), QStringLiteral("Önceki Sayfa (Alt+Sol)"));
    button(HomeBtn, "HomeBtn", QStringLiteral("⌂"), QStringLiteral("Rapor Listesi (Alt+Home)"));
    button(NextBtn, "NextBtn", QStringLiteral("▶"), QStringLiteral("Sonraki Sayfa (Alt+Sağ)"));
    button(PrintBtn, "PrintBtn", QStringLiteral("Yazdır"), {});
    button(PDFButton, "PDFButton", QStringLiteral("PDF"), {});
    button(ExcelButton, "ExcelButton", QStringLiteral("Excel"), {});
    button(ReportSettingsBtn, "ReportSettingsBtn", QStringLiteral("Rapor Seçenekleri"), {});
    // On for every kind built that prints (without a printer it writes a PDF file).
    PrintBtn->setEnabled(false);
    row->addSpacing(16);
    Label4 = new QLabel(QStringLiteral("Öğretmen"), panel);
    Label4->setObjectName(QStringLiteral("Label4"));
    row->addWidget(Label4);
    if (host_.teacherSelect != nullptr) {
        // setParent hides a widget in Qt, hence the show() below.
        host_.teacherSelect->setParent(panel);
        host_.teacherSelect->setMinimumWidth(200);
        host_.teacherSelect->show();
        row->addWidget(host_.teacherSelect);
        // `activated` comes only from the user's choice, so filling the box or setting its index
        // in code does not change the teacher filter.
        connect(host_.teacherSelect, &QComboBox::activated, this, &ReportsController::TeacherSelectChange);
    }
    row->addStretch(1);
    column->addWidget(panel);
    ItemAnalysisReport = new ReportPage(tab);
    // The stretch of 1 gives the page all the height the button row leaves.
    column->addWidget(ItemAnalysisReport, 1);

    connect(HomeBtn, &QPushButton::clicked, this, &ReportsController::HomeBtnClick);
    connect(NextBtn, &QPushButton::clicked, this, &ReportsController::NextBtnClick);
    connect(PrevBtn, &QPushButton::clicked, this, &ReportsController::PrevBtnClick);
    connect(PDFButton, &QPushButton::clicked, this, &ReportsController::PDFButtonClick);
    connect(ExcelButton, &QPushButton::clicked, this, &ReportsController::ExcelButtonClick);
    connect(ReportSettingsBtn, &QPushButton::clicked, this, &ReportsController::ReportSettingsBtnClick);
    auto shortcut = [&](const QKeySequence& keys, void (ReportsController::*slot)()) {
        auto* s = new QShortcut(keys, tab);
        // Limits the keys to when the focus is in the tab or a widget inside it, so other tabs can
        // use the same combinations.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Left), &ReportsController::PrevBtnClick);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Right), &ReportsController::NextBtnClick);
    shortcut(QKeySequence(Qt::ALT | Qt::Key_Home), &ReportsController::HomeBtnClick);
}

// Walks the linked list of text tables and applies those of the main window to the tab's
// descendants of the same object name. `set` is held for the whole loop, as the tables belong to
// it.
void ReportsController::ApplyTexts()
{
    if (auto set = CurrentTextTables()) {
        const TextApplyContext context{host_.userType ? host_.userType() : 0};
        for (const TextTable* t = set->tables().head; t != nullptr; t = t->next) {
            if (t->FormName.view() != u"mainWin") continue;
            ApplyTextTableToControl(*t, host_.tabPage->findChild<QObject*>(toQString(t->ObjectName)), context);
        }
    }
}

// Made afresh for each use, so a changed calculation method or coefficient table is picked up by
// the next evaluation. `tables` is null when the host supplies no callback.
ScoringContext ReportsController::scoringContext() const
{
    ScoringContext c;
    c.lists = &Lists();
    c.tables = host_.tables ? host_.tables() : nullptr;
    c.defaultSectionText = GetText("NoForm", "MiscItems", 6);
    c.orderCalcMethod = host_.adjustments->orderCalcMethod;
    return c;
}

// Runs when the spine reports a change and again on each pending tick, so the arrows follow the
// history.
void ReportsController::UpdateHistoryButtons()
{
    const HistoryButtons b = HistoryButtonStates(*spine.history);
    NextBtn->setEnabled(b.next);
    PrevBtn->setEnabled(b.prev);
}

// Checks run from cheap to costly, and the page is cleared only once a build is certain. Until
// then every return leaves the old page standing, apart from the one whose request has left the
// history.
void ReportsController::ReportTimerTimer()
{
    // A build's message box or an export's progress dialog lets the timer
    // tick while the page is read: it waits for the next tick.
    if (building_ || exporting()) return;
    // A selection change empties the history: its page goes with it.
    if (spine.current() == nullptr && !ItemAnalysisReport->frames().empty()) ItemAnalysisReport->clearPage();
    // An empty page has nothing to print, an unfinished one nothing whole.
    if (ItemAnalysisReport->frames().empty() || ItemAnalysisReport->incomplete()) PrintBtn->setEnabled(false);
    if (!*host_.pending) return;
    UpdateHistoryButtons();
    ReportRequest* request = spine.current();
    // The flag stays raised here, unlike at the returns below, so the tick looks again until there
    // is a request.
    if (request == nullptr) return;
    const int kind = request->Kind;
    const ReportKindEntry* entry = KindEntry(kinds, kind);
    const int userType = host_.userType ? host_.userType() : 0;
    if (entry == nullptr || !ReportKindAllowed(kind, userType)) {
        *host_.pending = false;
        // Lowered so that the same refused request is not examined again at every tick.
        return;
    }
    // A first answer by kind alone; it is taken back below if the build leaves the page empty or
    // unfinished.
    PrintBtn->setEnabled(printing->prints(*request));
    // PDF wins when both are asked for: with PdfFlag 1 and ExcelFlag 1 and both builders present,
    // only the PDF is written. A flag whose builder the kind lacks is ignored, and the request
    // falls through to Excel or to the ordinary page.
    const bool wantsPdf = request->PdfFlag != 0 && entry->buildPdf;
    const bool wantsExcel = !wantsPdf && request->ExcelFlag != 0 && entry->buildExcel;
    if (!entry->build && !wantsPdf && !wantsExcel) {
        *host_.pending = false;
        // Nothing can serve this request, so the page shown before it stays.
        return;
    }
    BuildCall call;
    call.page = ItemAnalysisReport;
    call.request = request;
    call.target = ResolveReportTarget(Lists(), *request);
    // The exam summary needs no exam: it lists every exam of its students.
    if (!call.target.found() && kind != 7) {
        *host_.pending = false;
        // The exam or its instance was not found, so no builder is given an unresolved target.
        return;
    }
    // A request that writes a file has no page of its own.
    const bool fileOnly = (wantsPdf || wantsExcel) && !AsksForNoTickedRow(*request, spine.tickedIds);
    {
        // The block ends before DropCurrentReport on purpose: the guard lowers the pending flag as
        // it goes, and would wipe out a flag raised for the page to be shown again.
        BuildGuard guard(building_, *host_.pending);
        ItemAnalysisReport->clearPage();
        // Lives to the end of the block, so it spans the builders and the failure handler alike.
        const ReportPage::Placement placing(*ItemAnalysisReport);
        try {
            // The ticked rows' report with none ticked would be a blank page or file.
            if (AsksForNoTickedRow(*request, spine.tickedIds))
                showPageNote(toQString(GetText(kNothingTickedText)));
            else if (wantsPdf)
                entry->buildPdf(call);
            else if (wantsExcel)
                entry->buildExcel(call);
            else
                BuildBehindProgress(*entry, call);
        } catch (...) {
            // Caught here because an exception must not travel out of a slot into Qt's event loop.
            // Frames placed before the failure stay on the page, which is marked incomplete.
            showIncompletePage(CurrentPageFailure());
        }
    }
    // The user stays on the tab and sees the page before the refused one,
    // and before a written or cancelled file, so the forward arrow does not
    // write the file again.
    if (call.refused || fileOnly) DropCurrentReport(spine);
    // Repeats the test made at the top of the tick, so Print does not stay on until the next one
    // after a cancelled, failed or empty build.
    if (ItemAnalysisReport->frames().empty() || ItemAnalysisReport->incomplete()) PrintBtn->setEnabled(false);
}

void ReportsController::showPageNote(const QString& text)
{
    if (host_.showStatus) host_.showStatus(text);
    pageNote_ = true;
}

void ReportsController::showIncompletePage(PageFailure why)
{
    // The mark on the page outlasts this call: each later tick sees incomplete() and keeps Print
    // off.
    const QString text = toQString(GetText(IncompletePageText(why)));
    ItemAnalysisReport->setIncomplete(text);
    PrintBtn->setEnabled(false);
    if (host_.showStatus) host_.showStatus(text);
}

// The old note is cleared before the builder starts, so a note the builder sets itself survives.
// The caller learns of a Cancel through `call.refused`, not through the result.
bool ReportsController::BuildBehindProgress(const ReportKindEntry& entry, BuildCall& call)
{
    // The last page's note goes with it.
    if (std::exchange(pageNote_, false) && host_.showStatus) host_.showStatus({});
    // A negative title means the kind has none, and the label is formatted with an empty name.
    const std::u16string name = entry.title >= 0 ? GetText("NoForm", "ReportItems", entry.title) : std::u16string();
    const QString label = toQString(FormatUiText(GetText(kReportBuildingText), {name}));
    // A build may rewrite the select lists before a Cancel: the page before
    // reads them again.
    const std::vector<ReportId> listed = spine.listedIds, ticked = spine.tickedIds;
    ExportProgress progress;
    // A frame is a step within the pupil or class the page's walk counts.
    const BuildSteps steps([] { ExportSubStep(); }, [] { ExportStep(); }, [](int total) { ExportTotal(total); });
    // Only the Cancel is swallowed; any other exception passes on to the timer's handler, which
    // marks the page incomplete.
    try {
        RunExportOnWindow(call.page, label, progress, [&] { entry.build(call); });
    } catch (const ExportCancelled&) {}
    // A piece that caught the Cancel and went on is cancelled all the same.
    if (!progress.Cancelled() && !steps.ended()) return true;
    // A piece that caught the Cancel said its page was left unfinished: a
    // Cancel is no failure.
    if (call.page->incomplete() && host_.showStatus) host_.showStatus({});
    // Both lists go back together, since the ticked ids refer to rows of the page that is shown
    // again.
    spine.listedIds = listed;
    spine.tickedIds = ticked;
    call.page->clearPage();
    // Makes the timer drop this request from the history.
    call.refused = true;
    return false;
}

void ReportsController::HomeBtnClick()
{
    const CurrentSelections& s = *host_.current;
    GoHome(spine, s.CurrentMyExam, s.CurrentMyInstance, s.CurrentExam, s.CurrentInstance);
}

void ReportsController::NextBtnClick() { GoNewer(spine); }
void ReportsController::PrevBtnClick() { GoOlder(spine); }

// Entry 0 stands for no teacher and is not in the id list, so entry 1 is ids[0]. With two ids,
// entry 3 gives 2 < 2, which is false, and the filter is cleared as for entry 0: a null teacher
// and id 0.
void ReportsController::TeacherSelectChange(int index)
{
    Teacher* teacher = nullptr;
    if (index >= 1 && host_.teacherItemIds) {
        const std::vector<int> ids = host_.teacherItemIds();
        if (index - 1 < static_cast<int>(ids.size()))
            teacher = FindTeacher(Lists(), ids[static_cast<std::size_t>(index - 1)]);
    }
    host_.current->CurrentTeacher = teacher;
    ChangeTeacher(spine, teacher != nullptr ? teacher->TcID : 0);
}

// The user's own exam comes first: once it and its instance are selected, the other pair is not
// looked at, even if the own instance has no scans.
void ReportsController::ReevaluateCurrentInstance()
{
    const CurrentSelections& s = *host_.current;
    const ScoringContext context = scoringContext();
    if (s.CurrentMyExam != nullptr && s.CurrentMyInstance != nullptr) {
        if (s.CurrentMyInstance->scans.count > 0)
            EvaluateExamInstance(s.CurrentMyExam, s.CurrentMyInstance, 1, context);
        return;
    }
    if (s.CurrentExam != nullptr && s.CurrentInstance != nullptr && s.CurrentInstance->scans.count > 0)
        EvaluateExamInstance(s.CurrentExam, s.CurrentInstance, 0, context);
}

void ReportsController::ReportsTabShow()
{
    const bool enabled = host_.tabEnabled ? host_.tabEnabled() : true;
    // The catalogue, kind 8, is not rebuilt on return to the tab. For other kinds the flag only
    // schedules the build, so the evaluation below is finished before the page reads its results.
    if (enabled && spine.current() != nullptr && spine.current()->Kind != 8) *host_.pending = true;
    if (host_.refreshExamLabels) host_.refreshExamLabels();
    ReevaluateCurrentInstance();
    if (host_.saveDatabase) host_.saveDatabase();
}

void ReportsController::ReportSettingsBtnClick() { ReportOptions->exec(); }

// Does nothing when there is no request, the kind is unknown or the kind has no exporter for this
// format.
void ReportsController::RunExport(bool excel)
{
    ReportRequest* request = spine.current();
    if (request == nullptr) return;
    const ReportKindEntry* entry = KindEntry(kinds, request->Kind);
    const auto& exporter = entry == nullptr ? nullptr : excel ? &entry->exportExcel : &entry->exportPdf;
    if (exporter == nullptr || !*exporter) return;
    // Taken before the exporter runs, because its progress dialog lets the timer tick, and a tick
    // could otherwise clear the page being read.
    const PageInUse inUse(*this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Runs on success and failure alike, and after the handler below, so the handler can still ask
    // for its message to be kept. Declared after `inUse`, it is destroyed first, while the page is
    // still held.
    struct Restore {
        ReportsController* self;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            if (self->host_.showStatus && !self->keepExportStatus) self->host_.showStatus({});
            // The request to keep the text counts for one export only.
            self->keepExportStatus = false;
        }
    } restore{this};
    try {
        (*exporter)();
    } catch (...) {
        if (host_.showStatus) host_.showStatus(toQString(GetText("NoForm", "Message", 87)));
        keepExportStatus = true;
    }
}

void ReportsController::ExcelButtonClick() { RunExport(true); }
void ReportsController::PDFButtonClick() { RunExport(false); }

// The page goes too, or the last user's report would stay in view after the history is emptied.
void ReportsController::ResetForLogout()
{
    ResetReports(spine);
    ItemAnalysisReport->clearPage();
}

// Chooses the handlers by the model's class name; a frame of any class not listed gets none. The
// handlers are stored in the frame they capture, so the pointer is valid whenever they are called.
void ReportsController::wireFrame(ReportFrame* frame)
{
    const std::string cls = frame->model().className;
    if (cls == frame_class::kRootReportFrame) {
        frame->onLink = [this, frame](const std::string& item) {
            // Copied first, so the new request is filled from a value that does not depend on the
            // frame while the history changes.
            const ReportRequest templ = frame->model().request;
            QueueReport(spine, [&](ReportRequest& r) {
                // The name of the clicked item sets the file flags: "PDFButton" passes true and
                // false, and any other item than the two buttons passes false twice, for an
                // ordinary page.
                CopyForCatalogueRow(templ, r, item == "PDFButton", item == "ExcelButton");
            });
        };
    } else if (cls == frame_class::kSelectItemFrame) {
        frame->onLink = [this, frame](const std::string&) {
            const ReportRequest templ = frame->model().request;
            QueueReport(spine, [&](ReportRequest& r) { CopyForSelectRow(templ, r); });
        };
        // Reads all the ticks on the page anew instead of adding or removing one id, so the list
        // cannot drift from what is shown.
        frame->onChange = [this](const std::string&) { spine.tickedIds = TickedRows(ItemAnalysisReport->models()); };
    } else if (cls == frame_class::kTextItemFrm) {
        frame->onLink = [this, frame](const std::string&) {
            // Tested at the click, not when wiring, so a change of the field in the model takes
            // effect.
            if (frame->model().fields.IsLink == 0) return;
            const ReportRequest templ = frame->model().request;
            QueueReport(spine, [&](ReportRequest& r) { CopyForDrillDown(templ, r); });
        };
    }
}

namespace {

// The context's exam is the user's own when there is one, while `exam` stays the other selection:
// with both set, the context gets CurrentMyExam and `exam` gets CurrentExam.
PageSelections SelectionsOf(const CurrentSelections& s, int userType)
{
    PageSelections p;
    p.context.userType = userType;
    p.context.currentExam = s.CurrentMyExam != nullptr ? s.CurrentMyExam : s.CurrentExam;
    p.exam = s.CurrentExam;
    p.instance = s.CurrentInstance;
    p.myExam = s.CurrentMyExam;
    p.myInstance = s.CurrentMyInstance;
    p.school = s.CurrentSchool;
    p.cls = s.CurrentClass;
    p.teacher = s.CurrentTeacher;
    return p;
}

} // namespace

int ReportsController::ShowReportCatalogue(BuildCall& call)
{
    const int userType = host_.userType ? host_.userType() : 0;
    const int schools = host_.schoolIds ? static_cast<int>(host_.schoolIds().size()) : 0;
    int bottom = call.start;
    for (FrameModel& row : BuildReportCatalogue(SelectionsOf(*host_.current, userType), schools)) {
        ReportFrame* frame = call.page->addFrame(std::move(row));
        wireFrame(frame);
        // One past the frame's bottom: a bottom of 119 gives 120, where whatever follows can
        // begin. With no rows the result is call.start.
        bottom = frame->pageGeometry().bottom() + 1;
    }
    return bottom;
}

// Gathers the selections and row ids, lets BuildSelectPage decide the rows, then places and wires
// them. A callback the host leaves out gives an empty list.
int ReportsController::ShowSelectList(BuildCall& call)
{
    const int userType = host_.userType ? host_.userType() : 0;
    SelectPageInputs in;
    in.selections = SelectionsOf(*host_.current, userType);
    in.population.lists = &Lists();
    in.population.exam = host_.current->CurrentExam;
    in.population.myExam = host_.current->CurrentMyExam;
    in.population.currentSchool = host_.current->CurrentSchool;
    if (host_.studentListIds) in.population.studentListIds = host_.studentListIds();
    if (host_.schoolIds) in.population.schoolIds = host_.schoolIds();
    in.population.developerMode = host_.developerMode && host_.developerMode();
    if (host_.examRowIds) in.examRowIds = host_.examRowIds();
    if (host_.myExamRowIds) in.myExamRowIds = host_.myExamRowIds();
    // A named local because `in` keeps only its address; it has to live until BuildSelectPage
    // returns.
    const ScoringContext scoring = scoringContext();
    in.scoring = &scoring;
    in.lists = &Lists();
    // Emptied before the build, so ticks from an earlier list are not applied to the new rows.
    // BuildBehindProgress holds copies in case of a Cancel.
    spine.tickedIds.clear();
    spine.listedIds.clear();
    SelectPage page = BuildSelectPage(in, call.target.exam, call.target.instance, *call.request);
    spine.listedIds = std::move(page.listed);
    if (!page.note.empty()) showPageNote(toQString(page.note));
    int bottom = call.start;
    for (FrameModel f : page.frames) {
        ReportFrame* frame = call.page->addFrame(std::move(f));
        // Without this the row would show but its link and its tick would do nothing.
        wireFrame(frame);
        bottom = frame->pageGeometry().bottom() + 1;
    }
    return bottom;
}

} // namespace zembrik
