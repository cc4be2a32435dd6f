#pragma once
// The exam editor: a non-modal window over a working copy of an own exam.
// The copy reaches the own exam list only through "Oluştur" (a new own exam)
// or "Uygula" (the opened one replaced); every other way out drops it.

#include "editors/answer_key_fields.h"
#include "editors/exam_editor_host.h"
#include "editors/exam_save_rules.h"
#include "model/exam_lookups.h"
#include "model/exam_ptr.h"
#include "model/exam_records.h"
#include "model/store_status.h"
#include "platform/frame_sink.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <set>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zembrik {

class MySetEditForm;

// The editor's entry points: "Yeni Sınav" opens it for a new exam, "Düzenle"
// for the own exam of that id (a new exam when there is none). The editor is
// owned by `owner`, becomes the host's current editor and is shown.
MyExamEditForm* OpenNewMyExamEditor(ExamEditorHost& host, QWidget* owner);
MyExamEditForm* OpenMyExamEditor(ExamEditorHost& host, QWidget* owner, int examId);

class MyExamEditForm : public QWidget {
    Q_OBJECT
public:
    // `exam` is the own exam to edit, or null for a new one.
    MyExamEditForm(ExamEditorHost& host, QWidget* owner, const Exam* exam);
    ~MyExamEditForm() override;

    // The working copy; null once the editor closed.
    Exam* working() const { return working_.get(); }

    // The sub-dialog slots, in order.
    enum Slot { SetSlot, TopicSlot, SubsectionSlot, FibSlot, EssaySlot, WeightsSlot, kSlots };
    QWidget* subDialog(Slot slot) const { return slots_[slot]; }

    // Header and lifecycle.
    void ETypeSelectChange();
    void GradeSelectChange();
    void ExamNameEditKeyUp(int key);
    void ExamCodeEditKeyUp(int key);
    void UpdateSaveButtons();
    void NewMyExamBtnClick();
    void ApplyMyExamBtnClick();
    void CancelMyExamBtnClick();

    // Sections and sessions (row n = 1..8).
    void SectionCountChange();
    void SectionNameKeyUp(int n, int key);
    void SectionQChange(int n);
    void SectionQKeyUp(int n, int key);
    void WSChange(int n);
    void WSKeyUp(int n, int key);
    void SessionCntChange();
    void SectSChange(int n);
    bool ValidateSessions();

    // Keys, relation, kinds and sub-dialogs.
    void SetAEditChange();
    // SetBEditChange .. SetDEditChange: set = 2 .. 4.
    void SetOtherEditChange(int set);
    void RelExistsClick();
    void NoRelExistsClick();
    void NoWrongsPerTrueChange();
    void EvalSelectChange();
    void EnableKeyReadClick();
    void SetBEditBtnClick();
    void FibQuestionsEditClick();
    void EssayQuestionsEditClick();
    void ExamWeightsBtnClick();
    void ExamTopicsBtnClick();
    void ExamSubsectionsBtnClick();
    void CommitSectionQuestionCount(int n);
    // After the section counts changed: every fill-in and open-ended item
    // stays on its question and the question weights fill their sections
    // again.
    void FollowCounts();
    // Takes over every typed field; counts typed without Enter spread the
    // key again, as Enter does.
    void CommitPendingEdits();
    // The sum of the typed counts beside the key's length, marked while
    // they differ.
    void UpdateCountSum();
    // A field typed and not taken over, or a working copy that differs from
    // the exam as opened.
    bool HasUnstoredChanges() const;

    QLineEdit* ExamCodeEdit = nullptr;
    QLineEdit* ExamNameEdit = nullptr;
    QComboBox* ETypeSelect = nullptr;
    QComboBox* GradeSelect = nullptr;
    QComboBox* EvalSelect = nullptr;
    QComboBox* NoWrongsPerTrue = nullptr;
    QComboBox* SectionCount = nullptr;
    QComboBox* SessionCnt = nullptr;
    QLabel* TotalQLbl = nullptr;
    QLabel* CountSumCaption = nullptr;
    QLabel* CountSumLbl = nullptr;
    std::array<QLineEdit*, 8> SectN{};
    std::array<QLineEdit*, 8> SectionName{};
    std::array<QLineEdit*, 8> SectionQ{};
    std::array<QLineEdit*, 8> SectS{};
    std::array<QLineEdit*, 8> WS{};
    std::array<QLineEdit*, 4> SetEdits{}; // SetAEdit .. SetDEdit
    QRadioButton* RelExists = nullptr;
    QRadioButton* NoRelExists = nullptr;
    std::array<QToolButton*, 3> SetEditBtns{}; // SetBEditBtn .. SetDEditBtn
    QCheckBox* EnableKeyRead = nullptr;
    QLabel* AnswerKeyView = nullptr;
    QToolButton* ExamTopicsBtn = nullptr;
    QToolButton* ExamSubsectionsBtn = nullptr;
    QToolButton* ExamWeightsBtn = nullptr;
    QToolButton* FibQuestionsEdit = nullptr;
    QToolButton* EssayQuestionsEdit = nullptr;
    QPushButton* NewMyExamBtn = nullptr;
    QPushButton* ApplyMyExamBtn = nullptr;
    QPushButton* CancelMyExamBtn = nullptr;

    // What the camera road sees of the editor: its picture and key fields.
    FrameSink& keyView() { return keyLink_; }
    AnswerKeyFields& keyFields() { return keyLink_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One object for both camera interfaces (the form's own names, such as
    // the `NoRelExists` button, would clash with theirs).
    class KeyLink : public FrameSink, public AnswerKeyFields {
    public:
        explicit KeyLink(MyExamEditForm& form) : form_(form) {}
        void showFrame(const QImage& frame) override;
        int EvalSelectItem() const override;
        std::u16string KeyText(int booklet) const override;
        void SetKeyText(int booklet, const std::u16string& text) override;
        bool NoRelExists() const override;
        void SelectNoRelExists() override;

    private:
        MyExamEditForm& form_;
    };

    void BuildControls();
    void ApplyLanguageTexts();
    void OpenExam(const Exam* exam);
    void OpenNewExam();
    void ShowSectionRows();
    // A row of the section grid on or off; `all` includes its session and weight fields.
    void SetRowActive(int n, bool active, bool all);
    void ShowSessionFields(int item);
    void SetRelationControls(bool independent);
    void ShowWeightColumn(bool shown);
    // Steps 1 to 5 of a store; false when the store is refused.
    bool PrepareStore();
    // The two stores without the closing; false when refused.
    bool StoreAsNew();
    bool StoreOver();
    // Says why a store was refused and puts the focus where to mend it.
    void ShowRefusal(const SaveCheck& check);
    // Booklet keys B to D typed at another length than A's show red.
    void MarkBookletKeyLengths();
    void RemoveOtherKeys();
    void SetKeyField(int set, const std::u16string& letters);
    void ShowMessage(const UiTextRef& ref, const QString& argument = {});
    // Closes the slot's earlier dialog, keeps this one there and shows it.
    void OpenSubDialog(Slot slot, QWidget* dialog);
    // Text typed but not taken over yet shows maroon.
    void SetPending(QLineEdit* edit, bool pending);
    // Background of a field: white when on, the button face when off.
    static void SetFieldColour(QLineEdit* edit, bool on);
    int FieldValue(const QLineEdit* edit) const;
    void FormClose();

    ExamEditorHost& host_;
    ExamPtr working_;
    std::array<QPointer<QWidget>, kSlots> slots_{};
    int sessionItem_ = 0;
    bool closed_ = false;
    // A store closes the window: nothing is left to ask about.
    bool leaving_ = false;
    std::set<const QLineEdit*> pending_;
    // The working copy's definition as opened.
    std::string opened_;
    // The section counts the working copy's items are keyed under.
    SectionCounts placed_;
    KeyLink keyLink_{*this};
};

} // namespace zembrik
