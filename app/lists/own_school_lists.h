#pragma once
// The My School tab: the own school's name, its class, teacher and student
// lists with their filters, sorting, selection and deletion, and the switch
// that makes them the program's active roster. UI thread only.

#include "editors/roster_editor_host.h"
#include "lists/list_sort.h"
#include "model/store_status.h"

#include <QObject>

#include <functional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zembrik {

// The deletion questions and the settings file that could not be written
// (followed by its path).
inline constexpr UiTextRef kDeleteMyClassText{"NoForm", "Message", 61};
inline constexpr UiTextRef kDeleteMyRecordText{"NoForm", "Message", 62};
inline constexpr UiTextRef kAdjustmentsWriteFailedText{"NoForm", "Message", 71};

class CatalogueLists;
class CellGridView;
class RosterFileCommands;
struct StoreSecrets;
struct User;
struct MainWinState;
struct Class;
struct Teacher;
struct Student;

struct OwnSchoolListsHost {
    MainWinState* state = nullptr;
    CatalogueLists* catalogue = nullptr;
    QWidget* page = nullptr;
    CellGridView* classGrid = nullptr;
    CellGridView* teacherGrid = nullptr;
    CellGridView* studentGrid = nullptr;
    std::function<void(const QString&)> showStatus;
    // Reloads everything from the web service; unset until the downloads exist.
    std::function<void()> reloadFromInternet;
    // Refills every selector after the active roster changed.
    std::function<void()> fillSchoolSelectors;
    // Rights, selectors and lists anew for the logged-in user; unset:
    // fillSchoolSelectors.
    std::function<void()> applyUserRights;
    // For the file commands: the store secrets, the logged-in user's record,
    // everything emptied before a school file replaces the database, and
    // that the database file was written.
    const StoreSecrets* secrets = nullptr;
    std::function<User*()> loginUser;
    std::function<void()> beforeDatabaseReplace;
    std::function<void()> databaseWritten;
};

class OwnSchoolLists : public QObject {
    Q_OBJECT
public:
    OwnSchoolLists(const OwnSchoolListsHost& host, QObject* parent = nullptr);
    // Open roster dialogs go with the lists they edit.
    ~OwnSchoolLists() override;

    Class*& CurrentMyClass;
    Teacher*& CurrentMyTeacher;
    Student*& CurrentMyStudent;
    int MyClassGradeFilter = 0;
    int MyStudentGradeFilter = 0;
    int MyStudentClassFilter = 0;
    std::vector<int> MyClassItemIds;

    void FillMyClassListGrid();
    void FillMyTeacherListGrid();
    void FillMyStudentListGrid();
    void MyClassSortSelectChange();
    void MyTeacherSortSelectChange();
    void MyStudentSortSelectChange();
    void MyClassListGridSelectCell(int row);
    void MyTeacherListGridSelectCell(int row);
    void MyStudentListGridSelectCell(int row);
    void NewMyClassBtnClick();
    void EditMyClassBtnClick();
    void NewMyTeacherBtnClick();
    void EditMyTeacherBtnClick();
    void NewMyStudentBtnClick();
    void EditMyStudentBtnClick();
    void DeleteMyClassBtnClick();
    void DeleteMyTeacherBtnClick();
    void DeleteMyStudentBtnClick();
    void MyClassGradeSelectChange();
    void MyStudentGradeSelectChange();
    void MyStudentClassSelectChange();
    void UseMySchoolInfoChkClick();
    // The own school's lists become the active roster (the setting is
    // already on): the service roster is freed, the selections cleared and
    // the selectors refilled. 1.
    int ApplyUseMySchoolInfo();
    void MySchoolNameEditChange();
    // The selector reset's own-school steps.
    void ResetForUser();
    void ResetSelections();
    // Closes the class, teacher and student dialogs that are open.
    void CloseRosterEditors();
    RosterEditorHost& rosterEditors() { return rosterHost_; }
    RosterFileCommands& fileCommands() const { return *fileCommands_; }

    const std::vector<ListRow>& classRows() const { return classRows_; }
    const std::vector<ListRow>& teacherRows() const { return teacherRows_; }
    const std::vector<ListRow>& studentRows() const { return studentRows_; }

    QCheckBox* UseMySchoolInfoChk = nullptr;
    QLineEdit* MySchoolNameEdit = nullptr;
    QComboBox *MyClassGradeSelect = nullptr, *MyClassSortSelect = nullptr, *MyClassOrderSelect = nullptr,
              *MyTeacherSortSelect = nullptr, *MyTeacherOrderSelect = nullptr, *MyStudentGradeSelect = nullptr,
              *MyStudentClassSelect = nullptr, *MyStudentSortSelect = nullptr, *MyStudentOrderSelect = nullptr;
    QLabel *MyClassCountLbl = nullptr, *MyTeacherCountLbl = nullptr, *MyStudentCountLbl = nullptr;
    QPushButton *NewMyClassBtn = nullptr, *EditMyClassBtn = nullptr, *DeleteMyClassBtn = nullptr,
                *NewMyTeacherBtn = nullptr, *EditMyTeacherBtn = nullptr, *DeleteMyTeacherBtn = nullptr,
                *NewMyStudentBtn = nullptr, *EditMyStudentBtn = nullptr, *DeleteMyStudentBtn = nullptr,
                *ExportMyStudentInfoToNativeExcelBtn = nullptr, *LoadSchoolInfoFromExcelBtn = nullptr,
                *LoadSchoolInfoFromTextBtn = nullptr;

private:
    void BuildPage();
    void BuildFileCommands(QBoxLayout* row);
    bool Ask(const QString& name, const UiTextRef& message);
    void SetButtons(QPushButton* edit, QPushButton* del, bool has);
    // A record a roster dialog created or changed: current, its lists
    // rebuilt, its row selected when listed.
    void ShowEditedClass(Class* c);
    void ShowEditedTeacher(Teacher* t);
    void ShowEditedStudent(Student* s);

    OwnSchoolListsHost host_;
    RosterEditorHost rosterHost_;
    RosterFileCommands* fileCommands_ = nullptr;
    std::vector<ListRow> classRows_, teacherRows_, studentRows_;
};

} // namespace zembrik
