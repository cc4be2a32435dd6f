#pragma once
// The main window's uploads of results and of the own school, and the own
// school's download: each builds its chunks, asks, runs the exchange on the
// ResultsHTTP worker (Esc ends it) and applies the outcome on the UI thread.
// No action writes the database file.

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

struct ServiceUploadsHost {
    ListRegistry* lists = nullptr;
    CurrentSelections* current = nullptr;
    // The logged-in user (rights, creator stamps); never null while a
    // command can be given.
    std::function<const User*()> user;
    int* chunkSize = nullptr; // the AllowMaxStudentSent copy
    std::filesystem::path logFolder;
    std::function<UploadContext()> context;
    HttpClient* client = nullptr; // ResultsHTTP
    QStatusBar* statusBar = nullptr;
    QWidget* window = nullptr;
    QPushButton *SaveDatabaseBtn = nullptr, *SaveAllBtn = nullptr, *SaveMyDatabaseBtn = nullptr;
    // The STS text of now (the user's short date and long time).
    std::function<std::u16string()> now;
    // Catalogue instance list: sorted again after a change of its sheets'
    // send state.
    std::function<void()> instancesChanged;
    // The own exam list refilled with `row` selected again.
    std::function<void(int row)> myExamsChanged;
    std::function<int()> selectedMyExamRow;
    // The service's copy of an own exam into the staging list (1 taken).
    std::function<int(int globalId)> downloadMyExamDetail;
    // The staged copy over the own exam (1 done).
    std::function<int()> applyDownloadedMyExams;
    // The own school reloaded from the service (1, else 4).
    std::function<int()> reloadMySchool;
    std::function<void()> fillSchoolSelectors;
    // After a successful school download: every login user becomes a user
    // of the first own school (Users.xml written).
    std::function<void()> assignUsersToMySchool;
    // Runs before chunk k of n is sent (tests press Esc here).
    std::function<void(int k, int n)> beforeChunk;
};

class ServiceUploads : public QObject {
public:
    explicit ServiceUploads(ServiceUploadsHost host, QObject* parent = nullptr);
    ~ServiceUploads() override;

    void SaveDatabaseBtnClick();
    void SaveAllBtnClick();
    void SaveMyDatabaseBtnClick();
    void SendSchoolDataToInternetClick();
    void GetSchoolDataFromInternetClick();

    UploadWaiter& waiter() { return *waiter_; }
    // The last exchange's outcome (tests).
    const UploadOutcome& lastOutcome() const { return last_; }

private:
    UploadOutcome Exchange(std::vector<std::string> chunks, const UploadRules& rules, QPushButton* progressButton);
    void Status(const std::u16string& text);
    bool Ask(const std::u16string& text);
    std::u16string SentText(int count) const;
    void EnableSendButtons();
    const User& CurrentUser() const;

    ServiceUploadsHost host_;
    UploadWaiter* waiter_ = nullptr;
    UploadOutcome last_;
};

} // namespace zembrik
