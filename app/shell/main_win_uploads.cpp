// The main window's service uploads and the statistics upload, wired to its
// lists, buttons and status bar.

#include "shell/main_win.h"

#include "shell/service_reload.h"

#include "lists/catalogue_lists.h"
#include "lists/own_exam_lists.h"
#include "model/list_registry.h"
#include "model/my_school_users.h"
#include "model/settings_records.h"
#include "platform/cell_grid.h"
#include "platform/http_client.h"
#include "web/results_uploads.h"
#include "web/service_endpoint.h"
#include "web/stats_sender.h"
#include "web/upload_ui.h"

#include <QBoxLayout>
#include <QPushButton>

namespace zembrik {

// Collects the endpoint, session and proxy as they are at the moment of the call. Before a login,
// or without internet settings, the matching field keeps its default.
UploadContext MainWin::CurrentUploadContext() const
{
    UploadContext c;
    c.endpoint = CurrentServiceEndpoint();
    if (loggedInUser != nullptr) c.sessionId = loggedInUser->SessionID.str();
    if (const InternetSettings* s = Lists().CurrentInternetSettings) c.proxy = *s;
    return c;
}

// Wires the list uploads, the statistics and last the own exam actions. The lists, grids, status
// bar and serviceReload_ must be there first, because their buttons and client are taken directly.
void MainWin::BuildServiceUploads()
{
    auto context = [this] { return CurrentUploadContext(); };
    ServiceUploadsHost host;
    host.lists = &Lists();
    host.current = &state.current;
    // A callback rather than a pointer value, since loggedInUser is null until a login and can
    // change later.
    host.user = [this] { return loggedInUser; };
    // Passed by address, so a later change to the limit is seen by the uploads.
    host.chunkSize = &state.AllowMaxStudentSent;
    host.logFolder = state.folders.LogFolder;
    host.context = context;
    host.client = &serviceReload_->client();
    host.statusBar = StatusBar1;
    host.window = this;
    host.SaveDatabaseBtn = lists_->SaveDatabaseBtn;
    host.SaveAllBtn = lists_->SaveAllBtn;
    host.SaveMyDatabaseBtn = ownExams_->SaveMyDatabaseBtn;
    host.now = UploadSendStamp;
    host.instancesChanged = [this] { lists_->InstanceSortSelectChange(); };
    host.selectedMyExamRow = [this] { return grid("MyExamListGrid")->selectedRow(); };
    // The caller passes the row because refilling the grid may lose the selection. A negative row
    // selects nothing, but the label is refreshed either way.
    host.myExamsChanged = [this](int row) {
        ownExams_->FillMyExamListGrid();
        if (row >= 0) ownExams_->MyExamListGridSelectCell(row);
        ownExams_->ShowSelectedMyExamLabel();
    };
    host.downloadMyExamDetail = [this](int globalId) { return serviceReload_->DownloadMyExamDetail(globalId); };
    // Remembers the selection by id before the merge and looks it up afterwards. The ids must be
    // read first, as the old pointers may no longer be valid once the records are replaced. If the
    // exam is not found, both exam and sitting become null, so no stale pointer stays in
    // state.current.
    host.applyDownloadedMyExams = [this] {
        // The merge may replace records: the exam and sitting are found again.
        const int globalId = state.current.CurrentMyExam != nullptr ? state.current.CurrentMyExam->GlobalID : 0;
        const int instanceId =
            state.current.CurrentMyInstance != nullptr ? state.current.CurrentMyInstance->InstanceID : 0;
        const int applied = serviceReload_->ApplyDownloadedMyExams();
        Exam* exam = FindMyExamByGlobalId(Lists(), globalId);
        state.current.CurrentMyExam = exam;
        state.current.CurrentMyInstance = exam != nullptr ? FindExamInstance(exam, instanceId) : nullptr;
        return applied;
    };
    host.reloadMySchool = [this] { return serviceReload_->ReloadMySchool(); };
    // The hook is tested at call time, so it may be set after this method has run, and an unset
    // one is passed over.
    host.fillSchoolSelectors = [this] {
        if (listHooks.FillSchoolSelectors) listHooks.FillSchoolSelectors();
    };
    host.assignUsersToMySchool = [this] {
        AssignUsersToMySchool(Lists(), loggedInUser, state.folders.DbFolder / "Users.xml", secrets);
        // The login may have moved to the own school.
        if (loggedInUser != nullptr) lists_->setUser(*loggedInUser);
    };
    // Moves the host away; the statistics below have a host of their own and share only the
    // `context` callback, which was copied into the first.
    uploads_ = new ServiceUploads(std::move(host), this);
    // The own school's two service buttons, below its lists.
    if (auto* page = TabsPageControl->findChild<QWidget*>(QStringLiteral("MySchoolTab"))) {
        auto* row = new QHBoxLayout;
        for (const char* name : {"SendSchoolDataToInternet", "GetSchoolDataFromInternet"}) {
            auto* button = new QPushButton(QLatin1String(name), page);
            button->setObjectName(QLatin1String(name));
            row->addWidget(button);
        }
        row->addStretch(1);
        // The row joins the page only when its layout is a vertical box.
        if (auto* column = qobject_cast<QVBoxLayout*>(page->layout())) column->addLayout(row);
        // The buttons are found again by the object names given in the loop, so the names in both
        // places must match.
        connect(page->findChild<QPushButton*>(QStringLiteral("SendSchoolDataToInternet")), &QPushButton::clicked, this,
                [this] { uploads_->SendSchoolDataToInternetClick(); });
        connect(page->findChild<QPushButton*>(QStringLiteral("GetSchoolDataFromInternet")), &QPushButton::clicked, this,
                [this] { uploads_->GetSchoolDataFromInternetClick(); });
    }
    connect(lists_->SaveDatabaseBtn, &QPushButton::clicked, this, [this] { uploads_->SaveDatabaseBtnClick(); });
    connect(lists_->SaveAllBtn, &QPushButton::clicked, this, [this] { uploads_->SaveAllBtnClick(); });
    connect(ownExams_->SaveMyDatabaseBtn, &QPushButton::clicked, this, [this] { uploads_->SaveMyDatabaseBtnClick(); });

    ServiceStatsHost stats;
    stats.counters = &readingCounters;
    stats.logFolder = state.folders.LogFolder;
    stats.context = context;
    // Copies the adjustments and counters when called, so the report holds the figures of one
    // moment while reading goes on. Without a login the user id keeps its default.
    stats.snapshot = [this] {
        StatsSnapshot s;
        if (loggedInUser != nullptr) s.UserID = loggedInUser->UserID;
        s.adjustments = Adjustments;
        s.counters = readingCounters;
        s.system = ReadSystemFacts();
        return s;
    };
    stats_ = new ServiceStats(std::move(stats), this);
    BuildOwnExamActions();
}

// Returns 1 without starting anything while stats_ is not yet built, so callers such as a window
// show may come before BuildServiceUploads.
int MainWin::StartSendStatsThread() { return stats_ != nullptr ? stats_->StartSendStatsThread() : 1; }

} // namespace zembrik
