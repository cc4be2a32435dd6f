#pragma once
// The My School tab: the own school's name, its class, teacher and student
// lists with their filters, sorting, selection and deletion, and the switch
// that makes them the program's active roster. UI thread only.

#include "lists/list_sort.h"

#include <QObject>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zembrik {

class CatalogueLists;
class CellGridView;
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
};

class OwnSchoolLists : public QObject {
    Q_OBJECT
public:
    OwnSchoolLists(const OwnSchoolListsHost& host, QObject* parent = nullptr);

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
    void DeleteMyClassBtnClick();
    void DeleteMyTeacherBtnClick();
    void DeleteMyStudentBtnClick();
    void MyClassGradeSelectChange();
    void MyStudentGradeSelectChange();
    void MyStudentClassSelectChange();
    void UseMySchoolInfoChkClick();
    void MySchoolNameEditChange();
    // The selector reset's own-school steps.
    void ResetForUser();
    void ResetSelections();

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
                *NewMyStudentBtn = nullptr, *EditMyStudentBtn = nullptr, *DeleteMyStudentBtn = nullptr;

private:
    void BuildPage();
    bool Ask(const QString& name, int message);
    void SetButtons(QPushButton* del, bool has);

    OwnSchoolListsHost host_;
    std::vector<ListRow> classRows_, teacherRows_, studentRows_;
};

} // namespace zembrik
