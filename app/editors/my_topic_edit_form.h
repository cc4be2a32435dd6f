#pragma once
// The topic pairing dialog: pairs the questions of the exam editor's working
// exam with the nodes of a topic tree, booklet by booklet, writing each
// pairing into the exam's keys at once. Left the tree, in the middle the
// questions of one booklet, right the exam's topic map with its questions.
// Items carry node ids and question numbers, never record pointers, since
// every refresh frees the map under the right panel.

#include "model/exam_records.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zembrik {

struct ListRegistry;
struct TopicTree;
class UpDown;

class MyTopicEditForm : public QWidget {
    Q_OBJECT
public:
    // `exam` (not owned) is the exam editor's working exam; an exam without a
    // tree takes `currentTopicTreeId` (the Topics tab's tree) when it is not 0.
    MyTopicEditForm(QWidget* owner, Exam* exam, ListRegistry& lists, int currentTopicTreeId);

    // The booklet shown, 1 = A.
    int booklet() const;
    TopicTree* tree() const;

    void FillTopicTreeView(const TopicTree* tree);
    // `target`: the 0-based question whose line is selected, or -1.
    void FillExamTopicTreeView(int booklet, int target);
    void FillQuestionListView(const TopicTree* tree, int booklet);
    // The map rebuilt from the keys, then the right panel refilled.
    void Refresh(int target);

    void ApplyMyTopicsBtnClick();
    void CancelMyTopicsBtnClick();
    void TopicListItemSelectChange(int index);
    void SetSelectChange();
    void TopicTreeViewDblClick(QTreeWidgetItem* item);
    bool QuestionListViewDragOver(const QObject* source) const;
    // A drop from `source` on the list row `row` (-1: below the rows).
    void QuestionListViewDragDrop(const QObject* source, int row);
    void QuestionListViewEdited(int row, const QString& text);
    void TopicMenuPopup();
    void EnterTopicNumberClick();
    void PairTopicQuestionClick();
    void RemovePairingClick();
    void ExamTopicMenuPopup();
    void RemoveExamTopicPairingClick();
    void SaveTreeToFile1Click();
    void LoadTreeFromFile1Click();
    void MEBIdStrChange();
    void NavigateTopicsBtnClick(bool forward);

    QComboBox *TopicListItemSelect = nullptr, *SetSelect = nullptr;
    QTreeWidget *TopicTreeView = nullptr, *QuestionListView = nullptr, *ExamTopicTreeView = nullptr;
    QMenu *TopicMenu = nullptr, *ExamTopicMenu = nullptr;
    QAction *EnterTopicNumber = nullptr, *PairTopicQuestion = nullptr, *RemovePairing = nullptr,
            *RemoveExamTopicPairing = nullptr;
    QPushButton *ApplyMyTopicsBtn = nullptr, *CancelMyTopicsBtn = nullptr;
    QToolButton *LoadTreeFromFile1 = nullptr, *SaveTreeToFile1 = nullptr;
    QLineEdit* MEBIdStr = nullptr;
    UpDown* NavigateTopicsBtn = nullptr;
    QLabel* SearchCnt = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    AnswerKey* shownKey() const;
    // Pairing commands act on the shown booklet: always booklet A, the others
    // only when they are independent.
    bool Pairable() const;
    bool Parallel() const;
    void PairRow(int row, int topicId);
    void ShowRowTopic(int row, int topicId);
    void FillTreeList();
    void SelectTopicNodes(int id, bool focusFirst);
    void SetSearchColour(const QColor& colour);
    bool BookletAUses(int topicId) const;

    Exam* exam_;
    ListRegistry& lists_;
};

} // namespace zembrik
