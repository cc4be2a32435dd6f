#pragma once
// The My Exams tab: the own exam and instance lists, their filters, sorting
// and select handlers, new and deleted exams and instances, and the exam
// editor opened from them. Shares the window's current records and the
// Scans tab's student list with the catalogue lists. UI thread only.

#include "editors/exam_editor_host.h"
#include "lists/list_sort.h"

#include <QObject>

#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QBoxLayout;
class QPushButton;
class QWidget;

namespace zembrik {

class CatalogueLists;
class ExamFileCommands;
struct StoreSecrets;
class CellGridView;
struct MainWinState;
struct Exam;
struct ExamInstance;

struct OwnExamListsHost {
    MainWinState* state = nullptr;
    CatalogueLists* catalogue = nullptr;
    QWidget* page = nullptr;
    CellGridView* examGrid = nullptr;
    CellGridView* instanceGrid = nullptr;
    std::function<void()> showScansTab;
    // For the exam file commands; the window's status bar and a plain list
    // refresh stand in when they are not set.
    std::function<void(const QString&)> showStatus;
    std::function<void()> applyUserRights;
    std::function<void()> databaseWritten;
    const StoreSecrets* secrets = nullptr;
};

class OwnExamLists : public QObject {
    Q_OBJECT
public:
    OwnExamLists(const OwnExamListsHost& host, QObject* parent = nullptr);

    Exam*& CurrentMyExam;
    ExamInstance*& CurrentMyInstance;
    int MyExamGradeFilter = 0;
    int MyExamTypeFilter = 0;

    void FillMyExamListGrid();
    void FillMyInstanceListGrid(Exam* exam);
    void MyExamListGridSelectCell(int row);
    void MyInstanceListGridSelectCell(int row);
    void MyExamSortSelectChange();
    void MyGradeSelectChange();
    void MyETypeSelectChange();
    void NewMyExamBtnClick();
    void EditMyExamBtnClick();
    void DeleteMyExamBtnClick();
    void NewMyExamInstBtnClick();
    void DeleteMySelectedBtnClick();
    void MyExamsPopupMenuPopup();
    void MySchoolSelectChange();
    void ShowSelectedMyExamLabel();
    void UpdateMyExamInstanceButtons();
    // A sheet was stored in `instance` by a reading, for `studentId` (0: not
    // known): its row, the student list and the result commands follow.
    void SheetAdded(const ExamInstance& instance, int studentId = 0);
    // The selector reset's own-exam step: default filters, grade by the user.
    void ResetForUser();
    // Forgets the current records and empties both lists.
    void ResetSelections();

    const std::vector<ListRow>& examRows() const { return examRows_; }
    const std::vector<ListRow>& instanceRows() const { return instanceRows_; }
    // What a handler asked of a control whose own action is not built yet.
    bool wantsEnabled(const QString& objectName) const;
    ExamEditorHost& editorHost() { return editorHost_; }
    ExamFileCommands& fileCommands() { return *fileCommands_; }

    QComboBox *MyGradeSelect = nullptr, *MyETypeSelect = nullptr, *MyStatusSelect = nullptr,
              *MySharedBySelect = nullptr, *MyExamSortSelect = nullptr, *MyExamOrderSelect = nullptr,
              *MySchoolSelect = nullptr;
    QLabel *MyExamCountLbl = nullptr, *SelectedMyExamLbl = nullptr;
    QPushButton *NewMyExamBtn = nullptr, *EditMyExamBtn = nullptr, *DeleteMyExamBtn = nullptr,
                *NewMyExamInstBtn = nullptr, *DeleteMySelectedBtn = nullptr, *PublishMyExamToStudentsBtn = nullptr,
                *DeleteMyExamFromInternetBtn = nullptr, *LockMyExamFromInternetBtn = nullptr,
                *SendMyExamsToInternet = nullptr, *SaveMyDatabaseBtn = nullptr, *ExportMyExamOpticalBtn = nullptr,
                *StartMyScanBtn = nullptr, *ReloadMyExamsFromInternetBtn = nullptr;
    QPushButton *LoadExamsFromExcelBtn = nullptr, *LoadMyExamsFromTextBtn = nullptr, *ExportExamsToExcel = nullptr,
                *ZeroizeMyExamsBtn = nullptr;
    // In the main window's menu bar.
    QMenu* MyExamsMenu = nullptr;
    QAction *CreateFromExcelFile = nullptr, *CreateFromCSV = nullptr, *ZeroizeMyExams = nullptr,
            *ReloadMyExamsFromInternet = nullptr;
    QMenu* MyExamsPopupMenu = nullptr;
    QMenu* MenuItem2 = nullptr;
    QAction *EditMyExamPopup = nullptr, *DeleteMyExamPopup = nullptr, *ReloadMyExamFromInternetPopup = nullptr,
            *LockMyExamFromInternetPopup = nullptr, *DeleteMyExamFromInternetPopup = nullptr,
            *PublishMyExamToStudentsPopup = nullptr, *SendMyExamToInternetPopup = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage();
    void BuildFileCommands(QBoxLayout* buttons);
    void SetWanted(QPushButton* button, bool enabled);
    void SetResultButtons(ExamInstance* instance);
    void ApplyStudentGrade(int gradeId);
    void PushRequest();
    void ClearRequests();
    void OpenEditor(Exam* exam);
    bool SelectExamById(int eid);
    bool Restricted() const;
    bool MayToggleOnService() const;

    OwnExamListsHost host_;
    ExamEditorHost editorHost_;
    std::vector<ListRow> examRows_, instanceRows_;
    std::map<QString, bool> wanted_;
    ExamFileCommands* fileCommands_ = nullptr;
};

} // namespace zembrik
