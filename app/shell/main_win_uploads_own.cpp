// The own exams' service actions wired to the My Exams tab, the exams tab's
// publish button and the status bar.

#include "shell/main_win.h"

#include "shell/service_reload.h"

#include "lists/catalogue_lists.h"
#include "lists/own_exam_lists.h"
#include "model/list_registry.h"
#include "platform/cell_grid.h"
#include "web/own_exam_actions.h"
#include "web/upload_exchange.h"
#include "web/upload_ui.h"

#include <QAction>
#include <QPushButton>

namespace zembrik {

// Hands OwnExamActions what it needs of the window through a host of pointers and callbacks, then
// connects the buttons and popup entries to it. The host is filled by reading members of
// ownExams_, lists_ and serviceReload_ directly, so those three must exist before this runs.
void MainWin::BuildOwnExamActions()
{
    OwnExamActionsHost host;
    host.lists = &Lists();
    host.current = &state.current;
    // Asked at call time, so a login or logout after this setup is seen; copying the pointer here
    // would freeze the user of this moment.
    host.user = [this] { return loggedInUser; };
    // Passed by address like the lists and selections above, so the actions read the current value
    // and not the one at setup.
    host.chunkSize = &state.AllowMaxStudentSent;
    host.logFolder = state.folders.LogFolder;
    host.context = [this] { return CurrentUploadContext(); };
    host.client = &serviceReload_->client();
    host.statusBar = StatusBar1;
    host.window = this;
    host.SaveMyDatabaseBtn = ownExams_->SaveMyDatabaseBtn;
    host.PublishMyExamToStudentsBtn = ownExams_->PublishMyExamToStudentsBtn;
    host.DeleteMyExamFromInternetBtn = ownExams_->DeleteMyExamFromInternetBtn;
    host.LockMyExamFromInternetBtn = ownExams_->LockMyExamFromInternetBtn;
    host.PublishExamToStudentsBtn = lists_->PublishExamToStudentsBtn;
    host.now = UploadSendStamp;
    host.selectedMyExamRow = [this] { return grid("MyExamListGrid")->selectedRow(); };
    host.fillMyExamListGrid = [this] { ownExams_->FillMyExamListGrid(); };
    // The refill comes first, because the selection and the label must refer to the rows just
    // built. A negative row means nothing was selected: the list is refilled and the label
    // updated, but no row is chosen.
    host.reselectMyExamRow = [this](int row) {
        ownExams_->FillMyExamListGrid();
        if (row >= 0) ownExams_->MyExamListGridSelectCell(row);
        ownExams_->ShowSelectedMyExamLabel();
        if (row >= 0) grid("MyExamListGrid")->setSelectedRow(row);
    };
    host.showSelectedMyExamLabel = [this] { ownExams_->ShowSelectedMyExamLabel(); };
    host.myInstancesChanged = [this] {
        CellGridView* instances = grid("MyInstanceListGrid");
        // Read before the refill, so the same row can be selected again afterwards; -1 leaves the
        // refilled grid's selection alone.
        const int row = instances->selectedRow();
        ownExams_->FillMyInstanceListGrid(state.current.CurrentMyExam);
        if (row >= 0) instances->setSelectedRow(row);
    };
    host.fillExamListGrid = [this] { lists_->FillExamListGrid(); };
    host.instancesChanged = [this] { lists_->InstanceSortSelectChange(); };
    // Only stages the exam and gives 1 or 2. The records change when applyDownloadedMyExams merges
    // what was staged, so that call has to follow this one.
    host.downloadMyExamDetail = [this](int globalId) { return serviceReload_->DownloadMyExamDetail(globalId); };
    host.applyDownloadedMyExams = [this] {
        // The merge may replace records: the exam is found again.
        const int globalId = state.current.CurrentMyExam != nullptr ? state.current.CurrentMyExam->GlobalID : 0;
        // The id was saved above because CurrentMyExam may point to a freed record after this
        // call. If the id is no longer found, exam and instance both become null; otherwise the
        // selection moves to the exam's first instance. The result, 1 or 4, is passed on
        // unchanged.
        const int applied = serviceReload_->ApplyDownloadedMyExams();
        Exam* exam = FindMyExamByGlobalId(Lists(), globalId);
        state.current.CurrentMyExam = exam;
        state.current.CurrentMyInstance = exam != nullptr ? exam->instances.head : nullptr;
        return applied;
    };
    // The window becomes the parent and deletes the object. The host is moved from here, so it
    // must not be used below.
    ownActions_ = new OwnExamActions(std::move(host), this);
    OwnExamActions* a = ownActions_;
    OwnExamLists* own = ownExams_;
    // The actions object is the context of these connections, so Qt drops them when it is
    // destroyed and no lambda runs with a dead pointer.
    connect(own->SendMyExamsToInternet, &QPushButton::clicked, a, [a] { a->SendMyExamsToInternetClick(); });
    connect(own->SendMyExamToInternetPopup, &QAction::triggered, a, [a] { a->SendMyExamToInternetPopupClick(); });
    connect(own->PublishMyExamToStudentsBtn, &QPushButton::clicked, a, [a] { a->PublishMyExamToStudentsBtnClick(); });
    connect(own->PublishMyExamToStudentsPopup, &QAction::triggered, a, [a] { a->PublishMyExamToStudentsPopupClick(); });
    connect(own->DeleteMyExamFromInternetBtn, &QPushButton::clicked, a, [a] { a->DeleteMyExamFromInternetBtnClick(); });
    connect(own->DeleteMyExamFromInternetPopup, &QAction::triggered, a,
            [a] { a->DeleteMyExamFromInternetPopupClick(); });
    connect(own->LockMyExamFromInternetBtn, &QPushButton::clicked, a, [a] { a->LockMyExamFromInternetBtnClick(); });
    connect(own->LockMyExamFromInternetPopup, &QAction::triggered, a, [a] { a->LockMyExamFromInternetPopupClick(); });
    connect(lists_->PublishExamToStudentsBtn, &QPushButton::clicked, a, [a] { a->PublishExamToStudentsBtnClick(); });
}

} // namespace zembrik
