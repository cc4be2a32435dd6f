#include "shell/main_win_scanner.h"

#include "shell/main_win.h"

#include "lists/catalogue_lists.h"
#include "lists/list_sort.h"
#include "lists/own_exam_lists.h"
#include "model/list_registry.h"
#include "model/settings_files.h"
#include "platform/qt_text.h"
#include "reading/camera_reading.h"
#include "scanning/pdf_opt_form.h"
#include "scanning/scanner_tab.h"

#include <QComboBox>
#include <QTabWidget>

namespace zembrik {
namespace {

QWidget* ScannersPage(MainWin& w)
{
    for (int i = 0; i < w.tabs()->count(); ++i)
        if (w.tabs()->widget(i)->objectName() == QLatin1String("ScannersTab")) return w.tabs()->widget(i);
    return nullptr;
}

int RowOf(const std::vector<ListRow>& rows, int id)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return static_cast<int>(i) + 1;
    return 0;
}

bool SaveScannerSettings(MainWin& w, const AdjustmentInfo& a, const std::filesystem::path& scanFolder)
{
    const std::u8string folder = scanFolder.u8string();
    const std::u16string text =
        toU16(QString::fromUtf8(reinterpret_cast<const char*>(folder.data()), static_cast<qsizetype>(folder.size())));
    return SaveScannerAdjustments(a, text, w.state.folders.DbFolder / "ScannerAdjustments.xml").ok;
}

// The lists follow a stored read: its exam's row becomes current (unless
// it is already), the student's row is rescored and the list sorted by score.
void FollowRead(MainWin& w, const ScannerStoreResult& r)
{
    if (r.instance == nullptr) return;
    CatalogueLists& lists = w.catalogueLists();
    if (r.newSheet) {
        if (r.ownExam)
            w.ownExamLists().SheetAdded(*r.instance);
        else
            lists.SheetAdded(*r.instance);
    }
    if (r.ownExam) {
        if (w.state.current.CurrentMyExam != r.exam) {
            const int row = RowOf(w.ownExamLists().examRows(), r.exam->EID);
            if (row > 0) w.ownExamLists().MyExamListGridSelectCell(row);
        }
    } else if (w.state.current.CurrentExam != r.exam) {
        const int row = RowOf(lists.examRows(), r.exam->EID);
        if (row > 0) {
            lists.ExamListGridSelectCell(0);
            lists.ExamListGridSelectCell(row);
        }
    }
    if (r.student == nullptr) return;
    const int row = RowOf(lists.studentRows(), r.student->SID);
    if (row <= 0) return;
    lists.ShowStudentScoreRow(r.exam, r.sheet, row);
    lists.StudentList1SelectCell(row);
    lists.SortSelect->setCurrentIndex(2);
    lists.OrderSelect->setCurrentIndex(1);
    lists.SortSelectChange();
}

} // namespace

MainWinScanner BuildScannerTab(MainWin& w)
{
    MainWinScanner parts;
    QWidget* page = ScannersPage(w);
    if (page == nullptr) return parts;
    ScannerTabHost host;
    host.page = page;
    host.scanFolder = w.state.folders.ScanFolder;
    host.reading.lists = &Lists();
    host.reading.current = &w.state.current;
    host.reading.rejectedFrameCount = &w.cameraReading().RejectedFrameCount;
    host.reading.dateTimeText = [](long long seconds) { return toU16(DateCellText(seconds)); };
    host.reading.sheetStored = [&w](const ScannerStoreResult& r) { FollowRead(w, r); };
    host.reading.playBoing = [&w] { w.cameraReading().PlayBoingSound(); };
    host.adjustments.values = &Adjustments;
    host.saveSettings = [&w](const AdjustmentInfo& a, const std::filesystem::path& folder) {
        return SaveScannerSettings(w, a, folder);
    };
    parts.tab = new ScannerTab(host, &w);
    parts.pdfOptions = new PdfOptForm(
        Adjustments, [&w, tab = parts.tab] { (void)SaveScannerSettings(w, Adjustments, tab->reading().ScanFolder); },
        &w);
    return parts;
}

} // namespace zembrik
