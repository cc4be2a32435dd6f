#pragma once
// Message boxes behind one face, so that tests script the answers and
// nothing blocks without a user.

#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace zembrik {

enum class DialogAnswer { Yes, No, Cancel };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // True for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& caption) = 0;
    // A box closed without an answer counts as Cancel.
    virtual DialogAnswer askYesNoCancel(QWidget* parent, const QString& text, const QString& caption) = 0;
    virtual void showError(QWidget* parent, const QString& text, const QString& caption) = 0;
    // A note with the information icon: nothing went wrong.
    virtual void showInformation(QWidget* parent, const QString& text, const QString& caption) = 0;
    // A file to open, chosen in `folder` under a Qt name filter; empty when
    // the user cancels.
    virtual QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter) = 0;
};

// Real message boxes.
class MessageBoxDialogs : public Dialogs {
public:
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption) override;
    DialogAnswer askYesNoCancel(QWidget* parent, const QString& text, const QString& caption) override;
    void showError(QWidget* parent, const QString& text, const QString& caption) override;
    void showInformation(QWidget* parent, const QString& text, const QString& caption) override;
    QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& folder,
                           const QString& filter) override;
};

// Answers from a script, in order; with the script used up every question
// gets No. Records what was shown.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        bool question = false;
        QString text;
        QString caption;
        bool information = false; // an information box, not an error
    };

    void answer(bool yes) { answers_.push_back(yes ? DialogAnswer::Yes : DialogAnswer::No); }
    // The next question is cancelled (a yes/no question takes it as No).
    void answerCancel() { answers_.push_back(DialogAnswer::Cancel); }
    // The next file choice; with none left the choice is cancelled.
    void chooseFile(const QString& path) { files_.push_back(path); }
    // The folder and filter of every file choice, in order.
    struct FileChoice {
        QString folder;
        QString filter;
        QString caption;
    };
    const std::vector<FileChoice>& fileChoices() const { return fileChoices_; }
    const std::vector<Shown>& shown() const { return shown_; }

    bool askYesNo(QWidget* parent, const QString& text, const QString& caption) override;
    // With the script used up the answer is Cancel.
    DialogAnswer askYesNoCancel(QWidget* parent, const QString& text, const QString& caption) override;
    void showError(QWidget* parent, const QString& text, const QString& caption) override;
    void showInformation(QWidget* parent, const QString& text, const QString& caption) override;
    QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& folder,
                           const QString& filter) override;

private:
    std::deque<DialogAnswer> answers_;
    std::vector<Shown> shown_;
    std::deque<QString> files_;
    std::vector<FileChoice> fileChoices_;
};

// The program's service: real message boxes until a test installs another.
Dialogs& AppDialogs();
// Installs `dialogs` (not owned; null puts the real boxes back).
void SetAppDialogs(Dialogs* dialogs);

} // namespace zembrik
