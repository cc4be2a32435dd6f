/*
 * Reloads exams, the own school and topic trees from the web service and merges them into the
 * program's lists. A reload first clears what an earlier run staged, downloads into staging lists
 * through RunStep, and only then merges, so a failed or cancelled download stops before the merge.
 * Selections and views that point to records are reset before those records are freed, and
 * refilled later. The waited reloads share waiter_ and ResultsHTTP, while the course tree runs in
 * the background on TopicsHTTP and ends in OnReloadTopicsDone. The Reload methods return 1 for
 * success and 4 for failure; the click handlers turn that into a status text.
 */
#include "shell/service_reload.h"

#include "shell/main_win.h"

#include "shell/database_menu.h"

#include "lists/own_exam_lists.h"
#include "lists/own_school_lists.h"
#include "model/message_texts.h"
#include "model/own_exam_merges.h"
#include "model/own_school_merge.h"
#include "model/settings_records.h"
#include "model/topic_store.h"
#include "model/topic_tree_merge.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/http_client.h"
#include "platform/wait_cursor.h"
#include "topics/topics_tab.h"
#include "web/own_data_commands.h"
#include "web/own_school_reply.h"
#include "web/upload_exchange.h"

#include <QStatusBar>
#include <QTabWidget>

namespace zembrik {

namespace {

constexpr UiTextRef kReloadMyExamsQuestionText{"NoForm", "Message", 73};
constexpr UiTextRef kReloadTopicTreesQuestionText{"NoForm", "Message", 88};
constexpr UiTextRef kReloadMyExamQuestionText{"NoForm", "Message", 93, "s"};
constexpr UiTextRef kCourseTreeDoneText{"NoForm", "Message", 104};
constexpr UiTextRef kCourseTreeFailedText{"NoForm", "Message", 105};

QString Text(const UiTextRef& ref) { return QString::fromStdU16String(GetText(ref)); }

} // namespace

// Two clients with the same options, so the background course tree does not occupy the one the
// waited downloads use.
ServiceReload::ServiceReload(MainWin& window)
    : QObject(&window), window_(window), ResultsHTTP(std::make_unique<HttpClient>(ResultsHttpOptions())),
      TopicsHTTP(std::make_unique<HttpClient>(ResultsHttpOptions()))
{
    waiter_ = new DownloadWaiter(*ResultsHTTP, window.statusBar1(), this);
}

ServiceReload::~ServiceReload()
{
    // The waiter works on *ResultsHTTP, so it has to go before that client. Left to Qt's parent
    // and child cleanup it would be deleted only after the members, and so after the client.
    delete waiter_;
    waiter_ = nullptr;
    // The course tree's completion is not delivered once this is gone.
    TopicsHTTP.reset();
    ResultsHTTP.reset();
}

// Built anew for each reload, so it carries the present session, proxy and endpoint. Without a
// logged-in user or internet settings, the session id or proxy keeps its default.
DownloadContext ServiceReload::Context() const
{
    DownloadContext context;
    context.endpoint = CurrentServiceEndpoint();
    if (window_.loggedInUser != nullptr) context.sessionId = window_.loggedInUser->SessionID.str();
    if (const InternetSettings* s = Lists().CurrentInternetSettings) context.proxy = *s;
    context.logFolder = window_.state.folders.LogFolder;
    context.debugMode = Adjustments.DebugMode;
    context.fullStop = true;
    return context;
}

DownloadMergeContext ServiceReload::MergeContext() const
{
    DownloadMergeContext merge;
    merge.dbDir = window_.state.folders.DbFolder;
    merge.secrets = window_.secrets;
    merge.serviceHost = CurrentServiceEndpoint().ServiceHost.str();
    return merge;
}

// False with nobody logged in. The handlers ask about updating students only when this is true;
// other users go on with 0.
bool ServiceReload::IsMasterUser() const
{
    return window_.loggedInUser != nullptr && window_.loggedInUser->IsMasterUser == 1;
}

// Waits for one download and shows its status text, if it has one. A download that finished but
// was cancelled meanwhile counts as failed, so callers need not test for the cancel themselves.
bool ServiceReload::RunStep(const DownloadCommand& command, const DownloadContext& context)
{
    const DownloadOutcome outcome = waiter_->run(command, context);
    if (!outcome.statusText.empty()) window_.ShowStatus(QString::fromStdU16String(outcome.statusText));
    return outcome.result == DownloadResult::Done && !waiter_->cancelled();
}

// Stages the schools, then the exam details, and merges both in one go, so a failure in step 2
// leaves the downloaded schools unmerged. The beforeStep hook is told 1, 2 and 3, the last one for
// the merge.
int ServiceReload::ReloadAllFromInternet(int studentUpdate)
{
    waiter_->reset();
    waiter_->setStatusBar(window_.statusBar1());
    // What an earlier run left staged would otherwise arrive a second time.
    ClearStagingLists(Lists());
    // Taken once, so both downloads use the same session and endpoint.
    const DownloadContext context = Context();
    auto step = [&](int n, const DownloadCommand& command) {
        if (beforeStep) beforeStep(n);
        return RunStep(command, context);
    };
    if (!step(1, SchoolsCommand(SchoolsReader::Reload, waiter_->cancelFlag()))) return 4;
    // Ignores which exam is to be removed and resets the selections and views as a whole, since a
    // view may still show it.
    const auto beforeRemove = [this](Exam*) { window_.ResetSelectionsAndViews(); };
    if (!step(2, ExamDetailsCommand(studentUpdate, beforeRemove, waiter_->cancelFlag()))) return 4;
    if (beforeStep) beforeStep(3);
    // The hook above may have led to a cancel; this is the last point where one still prevents the
    // merge.
    if (waiter_->cancelled()) return 4;
    // With an error code, exists() does not throw; a check that fails counts as no file.
    std::error_code ec;
    // A database file this run could not read is kept for its owner, not replaced.
    if (!window_.databaseLoaded && std::filesystem::exists(window_.state.folders.DbFolder / "ZembrikData.xml", ec))
        return 4;
    DownloadMergeContext merge = MergeContext();
    // Drops only the selections whose kind of record is being replaced; the others keep pointing
    // to live records.
    merge.beforeRosterReplace = [this](const RosterMergeOutcome& kinds) {
        CurrentSelections& c = window_.state.current;
        if (kinds.schools) c.CurrentSchool = nullptr;
        if (kinds.classes) c.CurrentClass = nullptr;
        if (kinds.students) c.CurrentStudent = nullptr;
        if (kinds.teachers) c.CurrentTeacher = nullptr;
    };
    const DownloadMergeResult merged = MergeExamDetails(Lists(), merge);
    if (merged.result != 1) return 4;
    // Set only after a successful merge. From then on the checks for an unread database file let
    // later reloads pass.
    window_.databaseLoaded = true;
    // Not waited for: the 1 returned here speaks of the schools and exams, while the course tree
    // reports its own result later.
    StartReloadTopicsThread();
    return 1;
}

// A globalId of 0 asks for the user's exams as a whole, a positive one for that single exam.
// Unlike ReloadAllFromInternet, it checks for an unread database file before downloading, so
// nothing is fetched in vain.
int ServiceReload::ReloadMyExams(int updateStudents, int globalId)
{
    waiter_->reset();
    waiter_->setStatusBar(window_.statusBar1());
    ClearDownloadedExams(Lists());
    std::error_code ec;
    if (!window_.databaseLoaded && std::filesystem::exists(window_.state.folders.DbFolder / "ZembrikData.xml", ec))
        return 4;
    // A removed own exam must not stay selected or open beneath a view.
    const auto beforeRemove = [this](Exam* exam) {
        if (window_.ownExamLists().CurrentMyExam == exam) window_.ownExamLists().ResetSelections();
    };
    if (!RunStep(MyExamsDetailCommand(updateStudents, globalId, beforeRemove, waiter_->cancelFlag()), Context()))
        return 4;
    if (MergeDownloadedMyExams(Lists(), MergeContext()).result != 1) return 4;
    window_.databaseLoaded = true;
    return 1;
}

// The download half of ReloadMyExams for one exam, with students included. It merges nothing:
// ApplyDownloadedMyExams must follow to bring the staged exam into the lists. Failure is 2 here
// and not 4.
int ServiceReload::DownloadMyExamDetail(int globalId)
{
    waiter_->reset();
    waiter_->setStatusBar(window_.statusBar1());
    ClearDownloadedExams(Lists());
    const auto beforeRemove = [this](Exam* exam) {
        if (window_.ownExamLists().CurrentMyExam == exam) window_.ownExamLists().ResetSelections();
    };
    return RunStep(MyExamsDetailCommand(1, globalId, beforeRemove, waiter_->cancelFlag()), Context()) ? 1 : 2;
}

// Merges what DownloadMyExamDetail staged. Any clearing of the staged exams between the two calls,
// such as a ReloadMyExams, would take that exam away.
int ServiceReload::ApplyDownloadedMyExams()
{
    if (MergeDownloadedMyExams(Lists(), MergeContext()).result != 1) return 4;
    window_.databaseLoaded = true;
    return 1;
}

// Replaces the own school's lists with the service's version. The merge gets three things the
// other reloads do not set: a question to the user about lost records, a backup folder and the
// local time.
int ServiceReload::ReloadMySchool()
{
    waiter_->reset();
    waiter_->setStatusBar(window_.statusBar1());
    ClearStagingLists(Lists());
    std::error_code ec;
    if (!window_.databaseLoaded && std::filesystem::exists(window_.state.folders.DbFolder / "ZembrikData.xml", ec))
        return 4;
    if (!RunStep(MySchoolDetailCommand(waiter_->cancelFlag()), Context())) return 4;
    DownloadMergeContext merge = MergeContext();
    // Called before the old records go, while the pointers are still valid. Besides the selections
    // per kind, it resets the own school lists and the views.
    merge.beforeRosterReplace = [this](const RosterMergeOutcome& kinds) {
        CurrentSelections& c = window_.state.current;
        if (kinds.schools) c.CurrentSchool = nullptr;
        if (kinds.classes) c.CurrentClass = nullptr;
        if (kinds.students) c.CurrentStudent = nullptr;
        if (kinds.teachers) c.CurrentTeacher = nullptr;
        // The lists show records about to be freed, also through the working lists.
        window_.ownSchoolLists().ResetSelections();
        window_.ResetSelectionsAndViews();
    };
    // The service is the authority, but a reply that loses own records asks first.
    merge.confirmLoss = [this](const OwnSchoolLoss& loss) {
        return AppDialogs().askYesNo(&window_, QString::fromStdU16String(OwnSchoolLossQuestion(loss)),
                                     Text(kQuestionCaptionText));
    };
    merge.backupFolder = window_.state.folders.BackupFolder;
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &merge.localTime);
    if (ReplaceMySchoolLists(Lists(), merge).result != 1) return 4;
    window_.databaseLoaded = true;
    return 1;
}

int ServiceReload::ReloadTopicTreesFromInternet(int updateStudents)
{
    waiter_->reset();
    waiter_->setStatusBar(window_.statusBar1());
    ListRegistry& r = Lists();
    // Unlinking moves the head to the next tree, which lets the loop end; freeing first would
    // leave the list pointing to a dead record.
    while (TopicTree* t = r.DownloadedTopicTrees.head) {
        Unlink(r.DownloadedTopicTrees, t);
        FreeTopicTree(t);
    }
    const DownloadCommand command =
        TopicTreeCommand(updateStudents, window_.secrets.storePassPhrase,
                         window_.state.folders.WorkFolder.empty() ? std::filesystem::path()
                                                                  : window_.state.folders.WorkFolder / "MyTopics.xml",
                         waiter_->cancelFlag());
    if (!RunStep(command, Context())) return 4;
    // No node may be freed under an open edit of the tree view.
    window_.topicsTab().FillTopicTreeView(nullptr, true);
    const TopicTreeMergeResult merged = MergeDownloadedTopicTrees(r, window_.state.folders.DbFolder / "Topics.xml");
    // Also called when the merge failed, because the tree view was emptied above and has to be
    // filled again.
    RefreshTopicViews(merged.result == 1);
    return merged.result == 1 ? 1 : 4;
}

// After a written merge the topics are first read back from Topics.xml; otherwise the lists in
// memory are shown. The current tree is looked up by its id, as the old pointer may refer to a
// freed tree, and this must come before the fills that use it.
void ServiceReload::RefreshTopicViews(bool written)
{
    TopicsTab& tab = window_.topicsTab();
    if (written) tab.LoadTopicsXml(window_.state.folders.DbFolder / "Topics.xml");
    tab.CurrentTopicTree = ReselectCurrentTopicTree(Lists(), tab.CurrentTopicTreeId, UserSettings.defaultTopicListItem);
    tab.FillTopicGradeSelect(tab.CurrentTopicTree);
    tab.FillTopicTreeView(tab.CurrentTopicTree, true);
    tab.RefreshTopicTreeList();
}

bool ServiceReload::StartReloadTopicsThread()
{
    // One course tree download at a time: a call during a running one starts nothing and lets it
    // finish.
    if (topicsThreadRunning_) return true;
    // Copied into the completion handler, which compares it with the value at the end and so
    // notices that the download belongs to an earlier user.
    const int generation = topicsGeneration_;
    const bool started =
        StartDownload(*TopicsHTTP, CourseTreeCommand(), Context(), Lists(), this,
                      [this, generation](const DownloadOutcome& outcome) { OnReloadTopicsDone(outcome, generation); });
    topicsThreadRunning_ = started;
    return true;
}

void ServiceReload::OnReloadTopicsDone(const DownloadOutcome& outcome, int generation)
{
    // Cleared before anything else, so a topicsThreadFinished handler can already start the next
    // download.
    topicsThreadRunning_ = false;
    const int runResult = static_cast<int>(outcome.result);
    if (generation != topicsGeneration_) {
        // Started for a user who has logged out since.
        ListRegistry& r = Lists();
        // The staged trees are thrown away, so they cannot be merged into the next user's topics.
        // No status is shown, but topicsThreadFinished is still told the result.
        while (TopicTree* t = r.DownloadedTopicTrees.head) {
            Unlink(r.DownloadedTopicTrees, t);
            FreeTopicTree(t);
        }
        if (topicsThreadFinished) topicsThreadFinished(runResult);
        return;
    }
    if (outcome.result == DownloadResult::Done) {
        // The view lets go of its nodes before the merge can free them; RefreshTopicViews fills it
        // again whatever the merge gives.
        window_.topicsTab().FillTopicTreeView(nullptr, true);
        const TopicTreeMergeResult merged =
            MergeDownloadedTopicTrees(Lists(), window_.state.folders.DbFolder / "Topics.xml");
        RefreshTopicViews(merged.result == 1);
    }
    window_.ShowStatus(Text(outcome.result == DownloadResult::Done ? kCourseTreeDoneText : kCourseTreeFailedText));
    if (topicsThreadFinished) topicsThreadFinished(runResult);
}

// For a master user, No still reloads, only without updating students. With withCancel there is a
// third answer that leaves before anything is touched.
void ServiceReload::ReloadAllMyExams(bool withCancel)
{
    int updateStudents = 0;
    if (IsMasterUser()) {
        const QString question = Text(kReloadMyExamsQuestionText), caption = Text(kQuestionCaptionText);
        if (withCancel) {
            const DialogAnswer answer = AppDialogs().askYesNoCancel(&window_, question, caption);
            if (answer == DialogAnswer::Cancel) return;
            updateStudents = answer == DialogAnswer::Yes ? 1 : 0;
        } else {
            updateStudents = AppDialogs().askYesNo(&window_, question, caption) ? 1 : 0;
        }
    }
    // Created after the questions, so the dialogs do not appear under a wait cursor.
    WaitCursor wait;
    if (ReloadMyExams(updateStudents, 0) == 1) {
        window_.ApplyUserRights();
        // Without a page of that name the current tab simply stays.
        if (QWidget* page = window_.tabs()->findChild<QWidget*>(QStringLiteral("MyExamsTab")))
            window_.tabs()->setCurrentWidget(page);
        window_.ShowStatus(Text(kReloadDoneText));
    } else {
        window_.ShowStatus(Text(kReloadFailedText));
    }
}

void ServiceReload::ReloadMyExamsFromInternetClick() { ReloadAllMyExams(false); }

void ServiceReload::ReloadMyExamsFromInternetBtnClick() { ReloadAllMyExams(true); }

void ServiceReload::ReloadMyExamFromInternetPopupClick()
{
    OwnExamLists& own = window_.ownExamLists();
    const Exam* exam = own.CurrentMyExam;
    // An exam without a positive global id has no number to ask the service for, and passing 0
    // would reload the exams as a whole.
    if (exam == nullptr || exam->GlobalID < 1) return;
    // Copied now, because the merge may free the record exam points to; after ReloadMyExams the
    // pointer must not be used.
    const int globalId = exam->GlobalID;
    int updateStudents = 0;
    if (IsMasterUser()) {
        const QString question =
            QString::fromStdU16String(FormatUiText(GetText(kReloadMyExamQuestionText), {exam->Info.str()}));
        updateStudents = AppDialogs().askYesNo(&window_, question, Text(kQuestionCaptionText)) ? 1 : 0;
    }
    CellGridView* grid = window_.grid("MyExamListGrid");
    // Remembered before the reload, as refilling the grid may lose the selection.
    const int row = grid != nullptr ? grid->selectedRow() : -1;
    WaitCursor wait;
    const int result = ReloadMyExams(updateStudents, globalId);
    // The exam list shows the merged records again, on the same row.
    own.FillMyExamListGrid();
    own.MyExamListGridSelectCell(row);
    if (grid != nullptr) grid->setSelectedRow(row);
    own.ShowSelectedMyExamLabel();
    window_.ShowStatus(Text(result == 1 ? kReloadDoneText : kReloadFailedText));
}

void ServiceReload::ReloadTopicTreeFromInternetBtnClick()
{
    int updateStudents = 0;
    if (IsMasterUser()) {
        const DialogAnswer answer =
            AppDialogs().askYesNoCancel(&window_, Text(kReloadTopicTreesQuestionText), Text(kQuestionCaptionText));
        if (answer == DialogAnswer::Cancel) return;
        updateStudents = answer == DialogAnswer::Yes ? 1 : 0;
    }
    // Starts after the question; a Cancel above has already returned without contacting the
    // service.
    WaitCursor wait;
    window_.ShowStatus(Text(ReloadTopicTreesFromInternet(updateStudents) == 1 ? kReloadDoneText : kReloadFailedText));
}

} // namespace zembrik
