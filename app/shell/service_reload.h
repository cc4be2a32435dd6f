#pragma once
// The main window's reload of all service data: the schools, then the exam
// details, then their merge, each step started when the one before it
// succeeded, over the window's ResultsHTTP client. The window keeps painting;
// Esc cancels, and the reload then fails with nothing merged.

#include "model/download_merges.h"
#include "web/download_wait.h"

#include <QObject>

#include <functional>
#include <memory>

namespace zembrik {

class HttpClient;
class MainWin;

class ServiceReload : public QObject {
public:
    explicit ServiceReload(MainWin& window);
    ~ServiceReload() override;

    // 1 when every step succeeded, else 4.
    int ReloadAllFromInternet(int studentUpdate);

    // The own exams (all, or the one of a GlobalID of 1 or more) downloaded
    // and merged in full; 1, else 4.
    int ReloadMyExams(int updateStudents, int globalId);
    // The service's copy of one own exam into the staging list (the check
    // before its results go); 1 when it came, else 2.
    int DownloadMyExamDetail(int globalId);
    // The staged copy put over its own exam; 1, else 4.
    int ApplyDownloadedMyExams();
    // The own school downloaded and put in place of the own lists; 1, else 4.
    int ReloadMySchool();
    // The user's topic trees downloaded, merged, Topics.xml written and read
    // again; 1, else 4.
    int ReloadTopicTreesFromInternet(int updateStudents);

    // The maker's course tree, downloaded on the TopicsHTTP client's worker
    // unless that download already runs; always true.
    bool StartReloadTopicsThread();
    bool topicsThreadRunning() const { return topicsThreadRunning_; }
    // At logout: a course tree still on its way is dropped when it comes,
    // so it never reaches the next user's trees or Topics.xml.
    void ForgetReloadTopicsThread() { ++topicsGeneration_; }
    // Its completion on the UI thread: the merge, Topics.xml and the views,
    // then 104 or 105 on the status bar.
    void OnReloadTopicsDone(const DownloadOutcome& outcome, int generation);
    // Runs after each completion (tests wait for it).
    std::function<void(int runResult)> topicsThreadFinished;

    // The window's commands.
    void ReloadMyExamsFromInternetClick();
    void ReloadMyExamsFromInternetBtnClick();
    void ReloadMyExamFromInternetPopupClick();
    void ReloadTopicTreeFromInternetBtnClick();

    HttpClient& client() { return *ResultsHTTP; }
    HttpClient& topicsClient() { return *TopicsHTTP; }
    DownloadWaiter& waiter() { return *waiter_; }
    // Runs once per step before it starts (tests cancel here).
    std::function<void(int step)> beforeStep;

private:
    DownloadContext Context() const;
    DownloadMergeContext MergeContext() const;
    // Runs one download on ResultsHTTP; the status text goes to the bar.
    bool RunStep(const DownloadCommand& command, const DownloadContext& context);
    void ReloadAllMyExams(bool withCancel);
    // The new tree views after the trees changed beneath them.
    void RefreshTopicViews(bool written);
    bool IsMasterUser() const;

    MainWin& window_;
    std::unique_ptr<HttpClient> ResultsHTTP;
    std::unique_ptr<HttpClient> TopicsHTTP;
    bool topicsThreadRunning_ = false;
    int topicsGeneration_ = 0;
    DownloadWaiter* waiter_ = nullptr;
};

} // namespace zembrik
