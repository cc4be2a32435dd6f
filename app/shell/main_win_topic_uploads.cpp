// The Topics tab's service uploads, wired to the tab's views and buttons and
// to the window's status bar and ResultsHTTP client.

#include "shell/main_win.h"

#include "shell/service_reload.h"

#include "model/list_registry.h"
#include "model/settings_records.h"
#include "platform/http_client.h"
#include "topics/topics_tab.h"
#include "web/service_endpoint.h"
#include "web/topic_tree_uploads.h"

#include <QComboBox>
#include <QPushButton>

namespace zembrik {

// Hands the upload object callbacks into the Topics tab, so it can read and change the tree
// without knowing the tab. Needs topics_, serviceReload_ and StatusBar1 to be set already, as all
// three are used while the host is filled.
void MainWin::BuildTopicTreeUploads()
{
    TopicTreeUploadsHost host;
    host.lists = &Lists();
    host.currentTree = [this] { return topics_->CurrentTopicTree; };
    // The tree and its id are kept in step here; no tree gives id 0.
    host.setCurrentTree = [this](TopicTree* tree) {
        topics_->CurrentTopicTree = tree;
        topics_->CurrentTopicTreeId = tree != nullptr ? tree->ItemID : 0;
    };
    host.refillTree = [this](TopicTree* tree) {
        topics_->FillTopicGradeSelect(tree);
        topics_->FillTopicTreeView(tree, true);
    };
    host.refreshTopicTreeList = [this] { topics_->RefreshTopicTreeList(); };
    // Runs the combo's change handler for the index it already has, so the view follows the list
    // even when the index itself did not change.
    host.topicTreeListChanged = [this] {
        topics_->TopicTreeListComboChange(topics_->TopicTreeListCombo->currentIndex());
    };
    host.logFolder = state.folders.LogFolder;
    host.keyText = [this] { return secrets.storePassPhrase; };
    // Built anew on each call, so a login or a change of proxy after start is picked up. Without a
    // user the session id keeps its default.
    host.context = [this] {
        UploadContext c;
        c.endpoint = CurrentServiceEndpoint();
        if (loggedInUser != nullptr) c.sessionId = loggedInUser->SessionID.str();
        if (const InternetSettings* s = Lists().CurrentInternetSettings) c.proxy = *s;
        return c;
    };
    host.client = &serviceReload_->client();
    host.statusBar = StatusBar1;
    host.window = this;
    host.SendTopicTreeToInternet = topics_->SendTopicTreeToInternet;
    host.LockTopicTreeFromInternetBtn = topics_->LockTopicTreeFromInternetBtn;
    host.DeleteTopicTreeFromInternetBtn = topics_->DeleteTopicTreeFromInternetBtn;
    // The host is moved from here, so the connections below use the tab's own button pointers. The
    // window owns the new object as its parent.
    topicUploads_ = new TopicTreeUploads(std::move(host), this);
    connect(topics_->SendTopicTreeToInternet, &QPushButton::clicked, this,
            [this] { topicUploads_->SendTopicTreeToInternetClick(); });
    connect(topics_->LockTopicTreeFromInternetBtn, &QPushButton::clicked, this,
            [this] { topicUploads_->LockTopicTreeFromInternetBtnClick(); });
    connect(topics_->DeleteTopicTreeFromInternetBtn, &QPushButton::clicked, this,
            [this] { topicUploads_->DeleteTopicTreeFromInternetBtnClick(); });
}

} // namespace zembrik
