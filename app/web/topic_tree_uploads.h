#pragma once
// The Topics tab's three uploads: send the current tree, toggle its lock and
// toggle its withdrawal on the service. Each builds the tree's chunks, runs
// the exchange on the ResultsHTTP worker (Esc ends it) and applies the
// outcome on the UI thread. A toggled flag goes back unless the service
// acknowledged the change; a tree takes an id only from a reply that
// carried one. No action writes Topics.xml or the database file.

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

struct TopicTreeUploadsHost {
    ListRegistry* lists = nullptr;
    std::function<TopicTree*()> currentTree;
    // The tree (or none) becomes current, its ItemID the current tree id
    // (0 for none).
    std::function<void(TopicTree*)> setCurrentTree;
    // Grade selector and tree view (level reset) refilled for the tree.
    std::function<void(TopicTree*)> refillTree;
    std::function<void()> refreshTopicTreeList;
    // The tree list's change handler at its current item.
    std::function<void()> topicTreeListChanged;
    std::filesystem::path logFolder;
    // The pass phrase the chunk pieces are enciphered with.
    std::function<std::u16string()> keyText;
    std::function<UploadContext()> context;
    HttpClient* client = nullptr; // ResultsHTTP
    QStatusBar* statusBar = nullptr;
    QWidget* window = nullptr;
    QPushButton *SendTopicTreeToInternet = nullptr, *LockTopicTreeFromInternetBtn = nullptr,
                *DeleteTopicTreeFromInternetBtn = nullptr;
    // Runs before chunk k of n is sent (tests press Esc here).
    std::function<void(int k, int n)> beforeChunk;
};

// Reply rules: a Reason ends the send's and the withdrawal's upload but
// only the lock's reply. GlobalID is read by all; only the send applies it.
UploadRules TopicTreeSendRules();
UploadRules TopicTreeLockRules();
UploadRules TopicTreeDeleteRules();

// 1 becomes 0, any other value 1.
int ToggledTreeFlag(int value);

// The tree's own-exam links go: every own exam that names the tree by its
// ATTID loses its questions' topic links and its topic map. Returns how
// many exams were unlinked.
int UnlinkOwnExamsFromTree(ListRegistry& lists, int itemId);

class TopicTreeUploads : public QObject {
public:
    explicit TopicTreeUploads(TopicTreeUploadsHost host, QObject* parent = nullptr);
    ~TopicTreeUploads() override;

    void SendTopicTreeToInternetClick();
    void LockTopicTreeFromInternetBtnClick();
    void DeleteTopicTreeFromInternetBtnClick();

    UploadWaiter& waiter() { return *waiter_; }
    // The last exchange's outcome (tests).
    const UploadOutcome& lastOutcome() const { return last_; }

private:
    enum class Toggle { Lock, Delete };
    void ToggleOnService(Toggle which);
    UploadOutcome Exchange(std::vector<std::string> chunks, const UploadRules& rules, QPushButton* progressButton);
    std::u16string Host() const;
    void Status(const std::u16string& text);

    TopicTreeUploadsHost host_;
    UploadWaiter* waiter_ = nullptr;
    UploadOutcome last_;
};

} // namespace zembrik
