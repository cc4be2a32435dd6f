#pragma once
// The subsection dialog: names subsections of the sections of a copy of the
// exam editor's working exam and pairs booklet A's questions with them;
// "Uygula" copies it back. Tree items carry section and subsection ids, never
// record pointers, since a refill frees nothing but deletion does.

#include "model/exam_ptr.h"
#include "model/exam_records.h"

#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zembrik {

class MySubsectionEditForm : public QWidget {
    Q_OBJECT
public:
    // `exam` (not owned) is the exam editor's working exam.
    MySubsectionEditForm(QWidget* owner, Exam* exam);
    ~MySubsectionEditForm() override;

    Exam* copy() const { return copy_.get(); }
    // The booklet shown, 1 = A.
    int booklet() const;

    void FillSectionTree();
    void FillQuestionList(int b);
    // `q`: the 0-based question of booklet b to show, or -1.
    void FillExamSectionTree(int b, int q);
    void UpdateButtons();
    void SetSelectChange();
    void SubsectionMenuPopup();
    void EnterSubsectionClick();
    void DeleteSubsectionClick();
    void EditSubsectionClick();
    void SectionTreeViewEdited(QTreeWidgetItem* item);
    void QuesListMenuPopup();
    void PairSubsectQuestionClick();
    // A drop from `source` at a point of the question list's viewport.
    bool QuestionListViewDragOver(const QObject* source) const;
    void QuestionListViewDragDrop(const QObject* source, const QPoint& at);
    void RemovePairingQuestionClick();
    void ExamSectionMenuPopup();
    void RemoveExamSectionPairingClick();
    void EditQuestCountBtnClick();
    void ApplySubsectionsBtnClick();
    void CancelSubsectionsBtnClick();
    // Closes dropping the copy, without asking (its owner closes).
    void Discard();
    // The copy differs from what the dialog opened with.
    bool HasUnappliedChanges() const;

    QTreeWidget* SectionTreeView = nullptr;
    QTreeWidget* QuestionListView = nullptr;
    QComboBox* SetSelect = nullptr;
    QTreeWidget* ExamSectionTreeView = nullptr;
    QPushButton* EnterSubsectionBtn = nullptr;
    QPushButton* DeleteSubsectionBtn = nullptr;
    QPushButton* EditSubsectionBtn = nullptr;
    QPushButton* EditQuestCountBtn = nullptr;
    QPushButton* ApplySubsectionsBtn = nullptr;
    QPushButton* CancelSubsectionsBtn = nullptr;
    QMenu* SubsectionMenu = nullptr;
    QAction* EnterSubsection = nullptr;
    QAction* DeleteSubsection = nullptr;
    QAction* EditSubsection = nullptr;
    QMenu* QuesListMenu = nullptr;
    QAction* PairSubsectQuestion = nullptr;
    QAction* RemovePairingQuestion = nullptr;
    QMenu* ExamSectionMenu = nullptr;
    QAction* RemoveExamSectionPairing = nullptr;

protected:
    // Changes not applied are asked about.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // The records of the sections tree's selection; `sub` null on a section node.
    bool SelectedNode(Section*& section, SubSect*& sub) const;
    std::vector<int> SelectedPositions() const;
    void PairPositions(const std::vector<int>& positions, int set);
    void Refill(int q);
    bool PairingCommandsOn() const;

    Exam* exam_;
    ExamPtr copy_;
    // The copy's definition as opened.
    std::string opened_;
    bool filling_ = false;
};

} // namespace zembrik
