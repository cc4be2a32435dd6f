#pragma once
// The own exams' service actions that send a whole exam: the upload with the
// sheets of its first sitting (button and popup item), and the publish, lock
// and share toggles (own exams, and the publish toggle of a catalogue exam).
// Each asks, sends by the exchange on the ResultsHTTP worker (Esc ends it)
// and keeps a change only when the service acknowledged every chunk: a
// toggled flag goes back otherwise. No action writes the database file.

#include "model/current_selections.h"
#include "model/list_registry.h"
#include "web/upload_exchange.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <string>

class QPushButton;
class QStatusBar;
class QWidget;

namespace zembrik {

class UploadWaiter;

struct OwnExamActionsHost {
    ListRegistry* lists = nullptr;
    CurrentSelections* current = nullptr;
    // The logged-in user (rights, creator stamps).
    std::function<const User*()> user;
    int* chunkSize = nullptr; // the AllowMaxStudentSent copy
    std::filesystem::path logFolder;
    std::function<UploadContext()> context;
    HttpClient* client = nullptr; // ResultsHTTP
    QStatusBar* statusBar = nullptr;
    QWidget* window = nullptr;
    QPushButton *SaveMyDatabaseBtn = nullptr, *PublishMyExamToStudentsBtn = nullptr,
                *DeleteMyExamFromInternetBtn = nullptr, *LockMyExamFromInternetBtn = nullptr,
                *PublishExamToStudentsBtn = nullptr;
    // The STS text of now.
    std::function<std::u16string()> now;
    std::function<int()> selectedMyExamRow;
    // The own exam list rebuilt (no row selected).
    std::function<void()> fillMyExamListGrid;
    // The rebuilt list's `row` selected again (its exam and first sitting
    // become current), the label rewritten and the selection put back.
    std::function<void(int row)> reselectMyExamRow;
    std::function<void()> showSelectedMyExamLabel;
    // A sitting's send time changed: the sitting lists show it.
    std::function<void()> myInstancesChanged;
    std::function<void()> fillExamListGrid;
    std::function<void()> instancesChanged;
    // The service's copy of an own exam into the staging list (1 taken).
    std::function<int(int globalId)> downloadMyExamDetail;
    // The staged copy over the own exam (1 done); the current records may
    // change.
    std::function<int()> applyDownloadedMyExams;
    // Runs before chunk k of n is sent (tests press Esc here).
    std::function<void(int k, int n)> beforeChunk;
};

// The toggles of an own exam, and how each member differs.
enum class MyExamToggle { PublishButton, PublishPopup, Delete, LockButton, LockPopup };

class OwnExamActions : public QObject {
public:
    explicit OwnExamActions(OwnExamActionsHost host, QObject* parent = nullptr);
    ~OwnExamActions() override;

    void SendMyExamsToInternetClick() { SendMyExam(false); }
    void SendMyExamToInternetPopupClick() { SendMyExam(true); }
    void PublishMyExamToStudentsBtnClick() { Toggle(MyExamToggle::PublishButton); }
    void PublishMyExamToStudentsPopupClick() { Toggle(MyExamToggle::PublishPopup); }
    void DeleteMyExamFromInternetBtnClick() { Toggle(MyExamToggle::Delete); }
    void DeleteMyExamFromInternetPopupClick() { Toggle(MyExamToggle::Delete); }
    void LockMyExamFromInternetBtnClick() { Toggle(MyExamToggle::LockButton); }
    void LockMyExamFromInternetPopupClick() { Toggle(MyExamToggle::LockPopup); }
    void PublishExamToStudentsBtnClick();

    // Whether the user may start the action at all: the rights that enable
    // its control (a popup item cannot do what the button may not).
    bool MaySendMyExam() const;
    bool MayToggle(MyExamToggle toggle, const Exam& exam) const;
    bool MayPublishExam() const;

    UploadWaiter& waiter() { return *waiter_; }
    const UploadOutcome& lastOutcome() const { return last_; }

private:
    void SendMyExam(bool popup);
    void Toggle(MyExamToggle toggle);
    // False when building failed (the status then says so).
    bool Exchange(std::vector<std::string> chunks, const UploadRules& rules, QPushButton* progressButton);
    void Status(const std::u16string& text);
    bool Ask(const std::u16string& text);
    void Refresh(int row);
    const User& CurrentUser() const;
    std::u16string HostText() const;

    OwnExamActionsHost host_;
    UploadWaiter* waiter_ = nullptr;
    UploadOutcome last_;
};

// The reply rules: the button reads the three ids and the reason, the
// popup upload "GlobalID" and the reason only.
UploadRules MyExamUploadRules(bool popup);

// A flag's value after its toggle: Published 0 becomes 1 and any other 0;
// Locked and DeletedFromInternet 1 become 0 and any other 1.
int ToggledPublished(int value);
int ToggledFlag(int value);

} // namespace zembrik
