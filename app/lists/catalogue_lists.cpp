/*
 * Builds the selectors, buttons, notes and answer view around the grids of the Exams and Scans
 * pages and connects controls to their handlers. The constructor first binds the current-record
 * references, then builds both pages and last gives the grids their key handling. Those references
 * lead to the host's records or to a set owned here, so a handler that changes one changes it for
 * everyone sharing the set. Button states pass through SetWanted, which keeps what was asked for
 * apart from what the user may do.
 */
#include "lists/catalogue_lists.h"

#include "lists/list_grid_helpers.h"

#include "platform/cell_grid.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace zembrik {
namespace {

// Reuses the page's box layout, so what it already holds stays in place. The page must have a box
// layout or none, since a widget takes no second one.
QBoxLayout* PageLayout(QWidget* page)
{
    auto* layout = qobject_cast<QBoxLayout*>(page->layout());
    if (layout == nullptr) layout = new QVBoxLayout(page);
    return layout;
}

// Gives 14 entries: the caller's text at index 0, grades 1 to 8 at their own numbers, "Lise Hz."
// at 9 and "Lise 1" to "Lise 4" at 10 to 13. An insertion would shift the later ones.
QStringList GradeItems(const QString& all)
{
    QStringList items{all};
    for (int y = 1; y <= 8; ++y) items << QStringLiteral("%1. Sınıf").arg(y);
    items << QStringLiteral("Lise Hz.");
    for (int y = 1; y <= 4; ++y) items << QStringLiteral("Lise %1").arg(y);
    return items;
}

} // namespace

// The Current members are references to the pointers inside selections, so host.current must
// outlive this object. Members are initialised in the order the class declares them:
// ownSelections_ has to stand before the references into it, and the initialisers read the
// parameter host because host_ is set after them.
CatalogueLists::CatalogueLists(const ListsHost& host, QObject* parent)
    : QObject(parent), selections(host.current != nullptr ? *host.current : ownSelections_),
      CurrentExam(selections.CurrentExam), CurrentInstance(selections.CurrentInstance),
      CurrentSchool(selections.CurrentSchool), CurrentClass(selections.CurrentClass),
      CurrentStudent(selections.CurrentStudent), CurrentTeacher(selections.CurrentTeacher), host_(host)
{
    BuildExamsPage();
    BuildScansPage();
    // Strong focus lets a grid take the keyboard by click or Tab, without which the filter would
    // see no keys. The host must supply these three grids.
    for (CellGridView* g : {host_.examGrid, host_.instanceGrid, host_.studentGrid}) {
        g->setFocusPolicy(Qt::StrongFocus);
        g->installEventFilter(this);
    }
}

// Returning true keeps the event from the grid, so a key that MoveGridSelection handled is not
// acted on twice.
bool CatalogueLists::eventFilter(QObject* watched, QEvent* event)
{
    return MoveGridSelection(watched, event) || QObject::eventFilter(watched, event);
}

void CatalogueLists::BuildExamsPage()
{
    QWidget* page = host_.examsPage;
    QBoxLayout* layout = PageLayout(page);
    auto* filters = new QHBoxLayout;
    GradeSelect = Combo(page, "GradeSelect", filters, GradeItems(QStringLiteral("-Tüm Sınıflar-")));
    ETypeSelect = Combo(page, "ETypeSelect", filters,
                        {QStringLiteral("-Tüm Sınavlar-"), QStringLiteral("Süreç D.T."), QStringLiteral("Yaprak Test"),
                         QStringLiteral("Soru Bankası"), QStringLiteral("Havremont D.S."),
                         QStringLiteral("Zembrik D.S."), QStringLiteral("Ders Tarama")});
    CourseSelect = Combo(page, "CourseSelect", filters, {QStringLiteral("-Tüm Dersler-")});
    // Starts hidden with just its entry for all courses.
    CourseSelect->hide();
    ExamSortSelect =
        Combo(page, "ExamSortSelect", filters,
              {QStringLiteral("Tipi"), QStringLiteral("Sınıfı"), QStringLiteral("Kodu"), QStringLiteral("Sınav Adı"),
               QStringLiteral("Soru Sayısı"), QStringLiteral("Uygulama Sayısı")});
    ExamOrderSelect = Combo(page, "ExamOrderSelect", filters, {QStringLiteral("Artan"), QStringLiteral("Azalan")});
    ExamCountLbl = Make<QLabel>(page, "ExamCountLbl", filters);
    filters->addStretch(1);
    InstanceSortSelect =
        Combo(page, "InstanceSortSelect", filters,
              {QStringLiteral("Sınav Tarihi"), QStringLiteral("Öğrenci Sayısı"), QStringLiteral("Gönderme Tarihi")});
    InstanceOrderSelect =
        Combo(page, "InstanceOrderSelect", filters, {QStringLiteral("Artan"), QStringLiteral("Azalan")});
    InstanceCntLbl = Make<QLabel>(page, "InstanceCntLbl", filters);
    layout->insertLayout(0, filters);

    auto* buttons = new QHBoxLayout;
    SelectedExamLbl = Make<QLabel>(page, "SelectedExamLbl", buttons);
    NewExamInstBtn = Button(page, "NewExamInstBtn", buttons, QStringLiteral("Yeni Uygulama"));
    DeleteSelectedBtn = Button(page, "DeleteSelectedBtn", buttons, QStringLiteral("Uygulamayı Sil"));
    PublishExamToStudentsBtn = Button(page, "PublishExamToStudentsBtn", buttons, QStringLiteral("Yayınla"));
    SaveDatabaseBtn = Button(page, "SaveDatabaseBtn", buttons, QStringLiteral("Sonuçları Gönder"));
    SaveAllBtn = Button(page, "SaveAllBtn", buttons, QStringLiteral("Tümünü Gönder"));
    ExportOpticalBtn = Button(page, "ExportOpticalBtn", buttons, QStringLiteral("Optik Dosya"));
    // The label takes the spare width, which pushes the buttons to the right end.
    buttons->setStretchFactor(SelectedExamLbl, 1);
    // The filters went in at 0, so index 2 puts the buttons right below the page's first own item.
    layout->insertLayout(2, buttons);

    // Widths beyond the grid's last column are dropped, and columns beyond the list keep the width
    // they have.
    auto widths = [](CellGridView* grid, std::initializer_list<int> list) {
        int c = 0;
        for (int w : list)
            if (c < grid->model().columnCount()) grid->model().column(c++).width = w;
    };
    widths(host_.examGrid, {30, 130, 80, 60, 220, 70, 70});
    widths(host_.instanceGrid, {30, 80, 150, 80, 150});

    connect(host_.examGrid, &CellGridView::rowSelected, this, &CatalogueLists::ExamListGridSelectCell);
    connect(host_.instanceGrid, &CellGridView::rowSelected, this, &CatalogueLists::InstanceListGridSelectCell);
    // The activated signal comes from a user's choice and not from code that sets the index, so
    // handlers may refill or reset a combo without setting off another handler.
    connect(GradeSelect, &QComboBox::activated, this, &CatalogueLists::GradeSelectChange);
    connect(ETypeSelect, &QComboBox::activated, this, &CatalogueLists::ETypeSelectChange);
    connect(CourseSelect, &QComboBox::activated, this, &CatalogueLists::CourseSelectChange);
    connect(ExamSortSelect, &QComboBox::activated, this, &CatalogueLists::ExamSortSelectChange);
    // Sort column and direction share one handler, here and for the instances and students.
    connect(ExamOrderSelect, &QComboBox::activated, this, &CatalogueLists::ExamSortSelectChange);
    connect(InstanceSortSelect, &QComboBox::activated, this, &CatalogueLists::InstanceSortSelectChange);
    connect(InstanceOrderSelect, &QComboBox::activated, this, &CatalogueLists::InstanceSortSelectChange);
    connect(NewExamInstBtn, &QPushButton::clicked, this, &CatalogueLists::NewExamInstBtnClick);
    connect(DeleteSelectedBtn, &QPushButton::clicked, this, &CatalogueLists::DeleteSelectedBtnClick);
}

void CatalogueLists::BuildScansPage()
{
    QWidget* page = host_.scansPage;
    QBoxLayout* layout = PageLayout(page);
    auto* selectors = new QHBoxLayout;
    SchoolSelect = Combo(page, "SchoolSelect", selectors, {});
    StGradeSelect = Combo(page, "StGradeSelect", selectors, GradeItems(QStringLiteral("Tümü")));
    ClassSelect = Combo(page, "ClassSelect", selectors, {QStringLiteral("---")});
    SortSelect = Combo(page, "SortSelect", selectors,
                       {QStringLiteral("Numarası"), QStringLiteral("Şubesi"), QStringLiteral("Puanı"),
                        QStringLiteral("Adı"), QStringLiteral("Soyadı")});
    OrderSelect = Combo(page, "OrderSelect", selectors, {QStringLiteral("Artan"), QStringLiteral("Azalan")});
    TeacherSelect = Combo(page, "TeacherSelect", selectors, {});
    TeacherSelect->hide(); // the reports choose a teacher through it
    StCount = Make<QLabel>(page, "StCount", selectors);
    selectors->addStretch(1);
    StartScanBtn = Button(page, "StartScanBtn", selectors, QStringLiteral("Okumayı Başlat"));
    // The callback is looked up at the click and tested first, because calling an empty
    // std::function throws. Passing this as context ends the connection with the object.
    connect(StartScanBtn, &QPushButton::clicked, this, [this] {
        if (host_.showScansTab) host_.showScansTab();
    });
    DeleteResultBtn = Button(page, "DeleteResultBtn", selectors, QStringLiteral("Sonucu Sil"));
    // These indices rely on the order of the calls: selectors at 0, the two notes at 1 and 2, the
    // page's first own item then at 3, the answer row at 4 and the memo at 5.
    layout->insertLayout(0, selectors);
    UnlistedSheetsLbl = new QLabel(page);
    UnlistedSheetsLbl->setObjectName(QStringLiteral("UnlistedSheetsLbl"));
    UnlistedSheetsLbl->setWordWrap(true);
    // A hidden label takes no room in the layout, so the list moves down only while there is a
    // note to show.
    UnlistedSheetsLbl->hide();
    layout->insertWidget(1, UnlistedSheetsLbl);
    UncountedSheetsLbl = new QLabel(page);
    UncountedSheetsLbl->setObjectName(QStringLiteral("UncountedSheetsLbl"));
    UncountedSheetsLbl->setWordWrap(true);
    UncountedSheetsLbl->hide();
    layout->insertWidget(2, UncountedSheetsLbl);

    auto* answers = new QHBoxLayout;
    ResultsNameLbl = Make<QLabel>(page, "ResultsNameLbl", answers);
    ResultsNameLbl->setText(QStringLiteral("Öğrenci:"));
    ResultsName = Make<QLabel>(page, "ResultsName", answers);
    SetLbl = Make<QLabel>(page, "SetLbl", answers);
    SetLbl->setText(QStringLiteral("Kitapçık:"));
    SetLabel = Make<QLabel>(page, "SetLabel", answers);
    ResultsResultsLbl = Make<QLabel>(page, "ResultsResultsLbl", answers);
    ResultsResultsLbl->setText(QStringLiteral("Net (Puan):"));
    ResultsResults = Make<QLabel>(page, "ResultsResults", answers);
    PupilSheetsLbl = Make<QLabel>(page, "PupilSheetsLbl", answers);
    PupilSheetsLbl->setWordWrap(true);
    answers->addStretch(1);
    // Only the values are bold; their captions keep the plain font. A label's font cannot be
    // changed in place, so a copy is altered and set back.
    for (QLabel* l : {ResultsName, ResultsResults, SetLabel}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    layout->insertLayout(4, answers);
    SectionMemo = new QPlainTextEdit(page);
    SectionMemo->setObjectName(QStringLiteral("SectionMemo"));
    SectionMemo->setReadOnly(true);
    // The cap leaves the page's height to the list above.
    SectionMemo->setMaximumHeight(80);
    layout->insertWidget(5, SectionMemo);

    connect(host_.studentGrid, &CellGridView::rowSelected, this, &CatalogueLists::StudentList1SelectCell);
    connect(SchoolSelect, &QComboBox::activated, this, &CatalogueLists::SchoolSelectChange);
    connect(ClassSelect, &QComboBox::activated, this, &CatalogueLists::ClassSelectChange);
    connect(StGradeSelect, &QComboBox::activated, this, &CatalogueLists::StGradeSelectChange);
    connect(SortSelect, &QComboBox::activated, this, &CatalogueLists::SortSelectChange);
    connect(OrderSelect, &QComboBox::activated, this, &CatalogueLists::SortSelectChange);
    connect(DeleteResultBtn, &QPushButton::clicked, this, &CatalogueLists::DeleteResultBtnClick);
    // Comes last, once all the controls of the answer view exist.
    ClearAnswerView();
}

int CatalogueLists::SelectedRow(const CellGridView* grid) const { return grid->selectedRow(); }

// Records the wish under the button's object name, so each button passed here needs a name of its
// own. The wish is stored before the user's rights are applied.
void CatalogueLists::SetWanted(QPushButton* button, bool enabled)
{
    wanted_[button->objectName()] = enabled;
    // The publish toggle sends the first sitting's results as well.
    const bool barred = button == PublishExamToStudentsBtn &&
                        (user_.SendExamResultsAuthorized == 0 || user_.UserType == 4 || user_.UserType == 5);
    // For a user of type 4, a wanted publish button stays disabled while wantsEnabled answers
    // true. The rights are read at this moment, so after setUser the button follows at the next
    // SetWanted call.
    button->setEnabled(enabled && !barred);
}

// A name that was never set counts as not wanted; find is used so that asking adds no entry.
bool CatalogueLists::wantsEnabled(const QString& objectName) const
{
    auto it = wanted_.find(objectName);
    return it != wanted_.end() && it->second;
}

} // namespace zembrik
