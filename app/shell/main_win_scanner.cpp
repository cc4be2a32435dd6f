/*
 * Brings answers from optical reader text files and from the scanner into the exam lists, and
 * exports them as optical files. A menu action picks a file and hands it to a reader, then
 * AfterOpticalFile selects the exam's row and puts the counts in the status bar. Sheets stored
 * through the scanner tab come back by a callback to FollowScannerRead, which selects through the
 * same FollowExamRow. Both roads work on the selections in the window's state.current.
 * BuildScannerTab wires the menu, export buttons and tab, so the lists and the camera reading must
 * exist before it runs.
 */
#include "shell/main_win_scanner.h"

#include "shell/main_win.h"

#include "common/atomic_file.h"
#include "lists/catalogue_lists.h"
#include "lists/list_sort.h"
#include "lists/own_exam_lists.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/settings_files.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_dialog_filter.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "reading/camera_reading.h"
#include "reading/student_view.h"
#include "scanning/optical_export.h"
#include "scanning/optical_read.h"
#include "scanning/optical_text_codec.h"
#include "scanning/scanner_tab.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include <ctime>

namespace zembrik {
namespace {

// Finds the page by object name rather than by index, so the order of the tabs may change. Null
// when there is no such page, and BuildScannerTab then makes no tab.
QWidget* ScannersPage(MainWin& w)
{
    for (int i = 0; i < w.tabs()->count(); ++i)
        if (w.tabs()->widget(i)->objectName() == QLatin1String("ScannersTab")) return w.tabs()->widget(i);
    return nullptr;
}

// Turns a record id into a grid row counted from 1, with 0 for an id that is not listed. With ids
// 7, 9, 12, id 9 sits at index 1 and gives row 2. Callers must test for 0 before selecting.
int RowOf(const std::vector<ListRow>& rows, int id)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return static_cast<int>(i) + 1;
    return 0;
}

// Goes through UTF-8 on both sides, so file names with Turkish letters do not depend on the
// platform's narrow encoding.
QString PathQString(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

QString Message(int n) { return toQString(GetText("NoForm", "Message", n)); }

// Gathers the selected sittings and the time for one read. The clock is read once, so the number
// in `now` and its text name the same moment.
OpticalReadContext ReadContext(const MainWin& w)
{
    OpticalReadContext c;
    c.selectedInstance = w.state.current.CurrentInstance;
    c.selectedMyInstance = w.state.current.CurrentMyInstance;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    c.now = static_cast<std::uint32_t>(now);
    c.instanceTimeText = toU16(DateCellText(now));
    return c;
}

std::filesystem::path ChooseOpticalFile(MainWin& w)
{
    // Entry 0 is the filter ("Optik okuyucu dosyaları|*.txt"), entry 1 the caption.
    const QString chosen =
        AppDialogs().chooseOpenFile(&w, toQString(GetText("mainWin", "OptikFileOpen", 1)),
                                    QString::fromStdString(w.state.folders.OptikFolder.string()),
                                    ToQtFileFilter(toQString(GetText("mainWin", "OptikFileOpen", 0))));
    // The name goes back to a path as UTF-8, the reverse of PathQString. An empty answer becomes
    // an empty path, which the callers take as nothing chosen.
    const QByteArray utf8 = chosen.toUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Makes the row of `exam` current, as a click would, with `instance` (the
// sitting the read sheets went to) selected in it, so that the lists show
// what was read. A row already current with that sitting is left alone
// unless `again`: the scanner road rescores its one row a sheet, while a
// whole file's lines are shown by selecting the row once more.
void FollowExamRow(MainWin& w, Exam* exam, ExamInstance* instance, bool ownExam, bool again = false)
{
    CurrentSelections& c = w.state.current;
    if (ownExam) {
        // With no sitting given, the current exam alone is enough to leave the row as it is; with
        // one given, the sitting must match too.
        if (!again && c.CurrentMyExam == exam && (instance == nullptr || c.CurrentMyInstance == instance)) return;
        const int row = RowOf(w.ownExamLists().examRows(), exam->EID);
        // An exam outside the listed rows leaves the selection untouched, because the sitting is
        // stored only after this test.
        if (row <= 0) return;
        // Stored before the cell is selected, so the selection handler already finds the new
        // sitting.
        if (instance != nullptr) c.CurrentMyInstance = instance;
        w.ownExamLists().MyExamListGridSelectCell(row);
    } else {
        if (!again && c.CurrentExam == exam && (instance == nullptr || c.CurrentInstance == instance)) return;
        CatalogueLists& lists = w.catalogueLists();
        const int row = RowOf(lists.examRows(), exam->EID);
        if (row <= 0) return;
        // The selection handler keeps a current sitting that is the exam's own.
        if (instance != nullptr) c.CurrentInstance = instance;
        lists.ExamListGridSelectCell(row);
    }
}

// The sitting of `exam` that a file's lines went to.
ExamInstance* TouchedSitting(const Exam* exam, const OpticalReadResult& r)
{
    // When a file touched several sittings of the exam, the first in list order wins. With none
    // touched the result is null, and FollowExamRow then keeps the current sitting.
    for (ExamInstance* i = exam->instances.head; i != nullptr; i = i->next)
        if (r.touched.contains(i)) return i;
    return nullptr;
}

// After a file: its exam's row is made current, then the status bar names
// the outcome: a file that could not be read, or the lines stored and the
// lines set aside with why.
void AfterOpticalFile(MainWin& w, const std::filesystem::path& file, const OpticalReadResult& r, bool ownExam)
{
    // The row is selected again only if lines were stored, since only then does a row that is
    // already current have something new to show.
    if (!r.stopped && r.lastExam != nullptr)
        FollowExamRow(w, r.lastExam, TouchedSitting(r.lastExam, r), ownExam, r.linesStored > 0);
    const std::u16string name = toU16(PathQString(file.filename()));
    if (!r.opened) {
        w.ShowStatus(toQString(FormatUiText(GetText("NoForm", "ScannerMessages", 8), {name})));
        return;
    }
    // Total of the lines not stored. With 2 without exam, 1 without student, 0 of another grade, 3
    // blank and 2 with a shared number it is 8. The shared-number lines count here but get no
    // figure of their own in the message, which is why they are appended below.
    const std::int64_t setAside = r.noExam + r.noStudent + r.otherGrade + r.blankKept + std::ssize(r.sharedNumberLines);
    QString status =
        toQString(FormatUiText(GetText("NoForm", "ScannerMessages", 15),
                               {name, std::int64_t{r.linesStored}, setAside, std::int64_t{r.noExam},
                                std::int64_t{r.noStudent}, std::int64_t{r.otherGrade}, std::int64_t{r.blankKept}}));
    // Lines whose number names several pupils are named one by one.
    if (!r.sharedNumberLines.empty())
        status += QStringLiteral(" ") + toQString(SharedNumberLinesText(name, r.sharedNumberLines));
    w.ShowStatus(status);
}

// No exam or school is passed, so the reader has only the file's lines and the context to place
// them by. The false marks the result as a catalogue exam's, so the catalogue list is followed.
void OpticalReadClick(MainWin& w)
{
    const auto file = ChooseOpticalFile(w);
    if (file.empty()) return;
    AfterOpticalFile(w, file, ReadCatalogueOpticalFile(Lists(), file, ReadContext(w)), false);
}

void OpticRead2Click(MainWin& w)
{
    const auto file = ChooseOpticalFile(w);
    if (file.empty()) return;
    AfterOpticalFile(w, file, ReadOpticalFile2(Lists(), file, ReadContext(w)), false);
}

// Shows the error itself and returns true when the action must stop. A current own exam is enough
// if `ownExamEnough` is set; otherwise a school and an exam of either kind are needed. A missing
// school is reported first: with neither chosen, message 28 appears, and 29 only once a school is
// selected.
bool SelectionMissing(MainWin& w, bool ownExamEnough)
{
    const CurrentSelections& c = w.state.current;
    if (ownExamEnough && c.CurrentMyExam != nullptr) return false;
    if (c.CurrentSchool == nullptr || (c.CurrentExam == nullptr && c.CurrentMyExam == nullptr)) {
        AppDialogs().showError(&w, Message(c.CurrentSchool == nullptr ? 28 : 29),
                               toQString(GetText(kWarningCaptionText)));
        return true;
    }
    return false;
}

void ReadOpticForSelectedClick(MainWin& w)
{
    if (SelectionMissing(w, false)) return;
    const auto file = ChooseOpticalFile(w);
    if (file.empty()) return;
    const CurrentSelections& c = w.state.current;
    // The catalogue exam takes precedence when both kinds are selected. The last argument of the
    // call below follows the same choice, so the list that is followed is the one the exam came
    // from.
    Exam* exam = c.CurrentExam != nullptr ? c.CurrentExam : c.CurrentMyExam;
    AfterOpticalFile(w, file, ReadCatalogueOpticalFile(Lists(), file, ReadContext(w), exam, c.CurrentSchool),
                     c.CurrentExam == nullptr);
}

void ReadOpticForSelectedMyExamClick(MainWin& w)
{
    if (SelectionMissing(w, true)) return;
    const auto file = ChooseOpticalFile(w);
    // SelectionMissing also passes a school with a catalogue exam, so the own exam is tested here
    // before it is handed to the reader.
    if (file.empty() || w.state.current.CurrentMyExam == nullptr) return;
    AfterOpticalFile(w, file, ReadMyExamOpticalFile(Lists(), file, ReadContext(w), w.state.current.CurrentMyExam),
                     true);
}

// Builds the whole text in memory first, so an export without lines or a failed write ends with a
// status message and opens nothing. `ownExam` picks both the text builder and the exam whose id
// goes into the file name.
void ExportOptical(MainWin& w, bool ownExam)
{
    const CurrentSelections& c = w.state.current;
    int count = 0;
    const std::u16string text =
        ownExam
            ? BuildMyExamOpticalExportText(Lists(), u"", c.CurrentSchool, c.CurrentMyExam, c.CurrentMyInstance, count)
            : BuildOpticalExportText(Lists(), u"", c.CurrentSchool, c.CurrentExam, c.CurrentInstance, count);
    if (count == 0) {
        w.ShowStatus(toQString(GetText("NoForm", "ScannerMessages", 14)));
        return;
    }
    const Exam* exam = ownExam ? c.CurrentMyExam : c.CurrentExam;
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The name is made from the school id, exam id and local time; -1 stands in when no school is
    // selected.
    const std::filesystem::path file =
        w.state.folders.OptikFolder / OpticalExportFileName(GetText("NoForm", "MiscItems", 22),
                                                            c.CurrentSchool != nullptr ? c.CurrentSchool->ScID : -1,
                                                            exam->EID, local);
    const FileWriteResult written = WriteWholeFile(file, EncodeOpticalFile(text));
    if (!written) {
        w.ShowStatus(toQString(GetText("NoForm", "ReadingMessages", 7)) + QLatin1Char(' ') +
                     QString::fromStdString(file.string()));
        return;
    }
    w.ShowStatus(toQString(FormatUiText(GetText("NoForm", "ScannerMessages", 13), {toU16(PathQString(file))})));
    AppFileOpener().openFile(file);
}

void BuildOpticalMenu(MainWin& w)
{
    QMenu* menu = w.menuBar()->addMenu(toQString(GetText("mainWin", "FileMenu", 0)));
    menu->menuAction()->setObjectName(QStringLiteral("FileMenu"));
    // Each name serves as the key of the menu text and as the action's object name, so renaming an
    // entry here also changes which text is looked up.
    const struct {
        const char* name;
        void (*run)(MainWin&);
    } items[] = {{"OpticalRead", OpticalReadClick},
                 {"ReadOpticForSelected", ReadOpticForSelectedClick},
                 {"ReadOpticForSelectedMyExam", ReadOpticForSelectedMyExamClick},
                 {"OpticRead2", OpticRead2Click}};
    for (const auto& item : items) {
        QAction* action = menu->addAction(toQString(GetText("mainWin", item.name, 0)));
        action->setObjectName(QString::fromLatin1(item.name));
        // `run` is copied into the handler because the table is local and gone by the time the
        // action is clicked.
        QObject::connect(action, &QAction::triggered, &w, [&w, run = item.run] { run(w); });
    }
    QObject::connect(w.catalogueLists().ExportOpticalBtn, &QPushButton::clicked, &w, [&w] { ExportOptical(w, false); });
    QObject::connect(w.ownExamLists().ExportMyExamOpticalBtn, &QPushButton::clicked, &w,
                     [&w] { ExportOptical(w, true); });
}

} // namespace

void FollowScannerRead(MainWin& w, const ScannerStoreResult& r)
{
    if (r.instance == nullptr) return;
    CatalogueLists& lists = w.catalogueLists();
    // The sheet is announced to its list before the row is followed, so the list knows of it when
    // the selection is made. A sheet without a student is passed with id 0.
    if (r.newSheet) {
        if (r.ownExam)
            w.ownExamLists().SheetAdded(*r.instance, r.student != nullptr ? r.student->SID : 0);
        else
            lists.SheetAdded(*r.instance, r.student != nullptr ? r.student->SID : 0);
    }
    FollowExamRow(w, r.exam, r.instance, r.ownExam);
    if (r.student == nullptr) return;
    // Looked up after FollowExamRow, since selecting an exam may refill the student rows, and used
    // before the sort below, which may move the student to another row.
    const int row = RowOf(lists.studentRows(), r.student->SID);
    if (row <= 0) return;
    lists.ShowStudentScoreRow(r.exam, r.sheet, row);
    lists.StudentList1SelectCell(row);
    // The selected student's answers go to the class too while it watches.
    if (w.cameraReading().StudentViewOpen) w.studentView().ShowSheet(lists.answerView());
    // SortSelectChange is called explicitly after both selects are set, so the list is sorted with
    // the new key and the new order together.
    lists.SortSelect->setCurrentIndex(2);
    lists.OrderSelect->setCurrentIndex(1);
    lists.SortSelectChange();
}

bool SaveScannerSettings(MainWin& w, const AdjustmentInfo& a, const std::filesystem::path& scanFolder)
{
    // Set before the save because the images directory is derived from these folders. The new
    // folder stays in the window even when the write fails.
    w.state.folders.ScanFolder = scanFolder;
    return SaveScannerAdjustments(a, ScannerImagesDirOf(w.state.folders),
                                  w.state.folders.DbFolder / "ScannerAdjustments.xml")
        .ok;
}

MainWinScanner BuildScannerTab(MainWin& w)
{
    MainWinScanner parts;
    // Done before the page is looked for, so the optical menu and the export buttons work even
    // without a scanner page.
    BuildOpticalMenu(w);
    QWidget* page = ScannersPage(w);
    if (page == nullptr) return parts;
    ScannerTabHost host;
    host.page = page;
    host.scanFolder = w.state.folders.ScanFolder;
    host.reading.lists = &Lists();
    // The host holds pointers to the window's own selections and counters, not copies, so the tab
    // and the window see the same values. The tab is made a child of the window below, which ties
    // its life to theirs.
    host.reading.current = &w.state.current;
    host.reading.counters = &w.readingCounters;
    host.reading.rejectedFrameCount = &w.cameraReading().RejectedFrameCount;
    host.reading.dateTimeText = [](long long seconds) { return toU16(DateCellText(seconds)); };
    host.reading.sheetStored = [&w](const ScannerStoreResult& r) { FollowScannerRead(w, r); };
    host.reading.playBoing = [&w] { w.cameraReading().PlayBoingSound(); };
    // The end of a folder run reports the readings.
    host.reading.startStatsUpload = [&w] { w.StartSendStatsThread(); };
    host.adjustments.values = &Adjustments;
    host.scanners = true;
    host.saveSettings = [&w](const AdjustmentInfo& a, const std::filesystem::path& folder) {
        return SaveScannerSettings(w, a, folder);
    };
    parts.tab = new ScannerTab(host, &w);
    return parts;
}

} // namespace zembrik
