#pragma once
// What the class, teacher and student dialogs share: labelled fields over
// "Oluştur", "Uygula" and "İptal", the selection lists of record ids, the
// button states and the one close step, however the dialog closes.

#include "editors/roster_editor_host.h"

#include <QDialog>

#include <utility>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zembrik {

class RosterEditForm : public QDialog {
    Q_OBJECT
public:
    QPushButton* CreateBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Closes by any path (the buttons, Esc, the window's close) end here.
    void done(int result) override;
    // A field or choice differs from what the dialog showed when it opened.
    bool HasUnstoredChanges() const;

protected:
    struct Names {
        const char* form;
        const char* create;
        const char* apply;
        const char* cancel;
    };
    RosterEditForm(RosterEditorHost& host, QWidget* owner, const Names& names, const QString& caption);

    QLineEdit* AddEdit(const char* labelName, const QString& label, const char* name, int maxLength);
    QComboBox* AddCombo(const char* labelName, const QString& label, const char* name);
    // A control across the whole width, under the fields so far.
    void AddLine(QWidget* control);
    // Places the buttons under the fields and applies the form's texts; the
    // buttons exist from here on.
    void FinishControls();
    // "Oluştur" follows the rule; "Uygula" only while the edited record is
    // still in its list. Enter presses "Uygula" when it can, else "Oluştur".
    void SetButtonStates(bool complete, bool listed);
    // Frees the working record and clears the window's open flag; runs once.
    virtual void FormClose() = 0;

    // "İptal", Esc and the window's close ask before they drop changes; the
    // program closing the dialog (reject) does not.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    RosterEditorHost& host_;

private:
    QString ShownValues() const;
    // True when the dialog may go: no changes, dropped, or stored (the store
    // has closed it then).
    bool MayCloseOverChanges();
    void CancelClick();

    QGridLayout* fields_ = nullptr;
    QString opened_;
    bool shownOnce_ = false;
    Names names_;
    bool closed_ = false;
};

// "---" and then one entry per record, whose ids go to `ids`; the entry of
// `selected` is shown ("---" when no entry has it).
void FillRosterSelect(QComboBox* box, std::vector<int>& ids, const std::vector<std::pair<int, QString>>& entries,
                      int selected);
// The id behind the chosen entry; 0 for "---".
int RosterSelectId(const QComboBox* box, const std::vector<int>& ids);

// A cut name with the caret where it was, clamped to the cut text.
void ShowEditText(QLineEdit* edit, const QString& text);

} // namespace zembrik
