#pragma once
// The booklet order editor: booklets B, C and D are built by dragging
// booklet A's questions into their lists; "Uygula" writes their keys into
// the exam (the exam editor's working copy) and its key fields.

#include "editors/booklet_orders.h"
#include "model/exam_records.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zembrik {

class BookletListModel;
class BookletListView;

class MySetEditForm : public QWidget {
    Q_OBJECT
public:
    // Receives booklet (2 to 4) and the letters written for it.
    using KeyFieldSink = std::function<void(int set, const std::u16string& letters)>;

    MySetEditForm(QWidget* owner, Exam* exam, KeyFieldSink keyFields);

    const BookletOrders& orders() const { return orders_; }

    // SlaveBSelClick, SlaveCSelClick, SlaveDSelClick (b = 0, 1, 2).
    void SlaveSelClick(int b);
    // SlaveBListViewDragDrop ..: a drop from `source` (-1 the master list)
    // onto row `at` (-1 below the last row) of booklet b's list.
    void SlaveListViewDragDrop(int b, int source, int at);
    void MasterListViewDragDrop();
    // ResetSlaveBClick ..
    void ResetSlaveClick(int b);
    void UpdateApplyButton();
    void ApplyMySetBtnClick();
    void CancelMySetBtnClick();
    // Closes without writing and without asking (its owner closes).
    void Discard();
    // The orders differ from those the dialog opened with.
    bool HasUnappliedChanges() const;

    BookletListView* MasterListView = nullptr;
    std::array<BookletListView*, 3> SlaveListViews{}; // SlaveBListView ..
    std::array<QRadioButton*, 3> SlaveSels{};         // SlaveBSel ..
    std::array<QToolButton*, 3> ResetSlaves{};        // ResetSlaveB ..
    QPushButton* ApplyMySetBtn = nullptr;
    QPushButton* CancelMySetBtn = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label4 = nullptr;

protected:
    // Orders built and not applied are asked about.
    void closeEvent(QCloseEvent* event) override;
    // The keyboard's way of dragging: Enter or the right arrow adds the
    // selected master rows to the booklet, Delete or the left arrow takes
    // the selected booklet rows back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void ApplyLanguageTexts();
    std::array<std::vector<int>, 3> Orders() const;
    void WriteKeys();

    Exam* exam_;
    KeyFieldSink keyFields_;
    BookletOrders orders_;
    BookletListModel* masterModel_ = nullptr;
    std::array<BookletListModel*, 3> slaveModels_{};
    std::array<std::vector<int>, 3> opened_;
    bool leaving_ = false;
};

} // namespace zembrik
