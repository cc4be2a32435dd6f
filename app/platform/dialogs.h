#pragma once
// Message boxes behind one face, so that tests script the answers and
// nothing blocks without a user.

#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace zembrik {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // True for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text, const QString& caption) = 0;
    virtual void showError(QWidget* parent, const QString& text, const QString& caption) = 0;
};

// Real message boxes.
class MessageBoxDialogs : public Dialogs {
public:
    bool askYesNo(QWidget* parent, const QString& text, const QString& caption) override;
    void showError(QWidget* parent, const QString& text, const QString& caption) override;
};

// Answers from a script, in order; with the script used up every question
// gets No. Records what was shown.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        bool question = false;
        QString text;
        QString caption;
    };

    void answer(bool yes) { answers_.push_back(yes); }
    const std::vector<Shown>& shown() const { return shown_; }

    bool askYesNo(QWidget* parent, const QString& text, const QString& caption) override;
    void showError(QWidget* parent, const QString& text, const QString& caption) override;

private:
    std::deque<bool> answers_;
    std::vector<Shown> shown_;
};

// The program's service: real message boxes until a test installs another.
Dialogs& AppDialogs();
// Installs `dialogs` (not owned; null puts the real boxes back).
void SetAppDialogs(Dialogs* dialogs);

} // namespace zembrik
