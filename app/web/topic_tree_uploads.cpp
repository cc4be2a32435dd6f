#include "web/topic_tree_uploads.h"

#include "model/exam_links.h"
#include "model/message_texts.h"
#include "model/topic_tree_edits.h"
#include "model/topic_tree_upload.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "web/http_status_text.h"
#include "web/upload_ui.h"
#include "web/upload_wait.h"

#include <QApplication>
#include <QPushButton>
#include <QStatusBar>

namespace zembrik {

namespace {

// The lock question's own number is held by another text.
constexpr int kLockQuestion = 119;

// GlobalID is read by all three (a bad one fails the reply); only the send
// applies it.
UploadRules TopicRules(ReasonRule reason)
{
    UploadRules r;
    r.root = "ZembrikTopicResult";
    r.numbers = {"GlobalID"};
    r.reason = reason;
    return r;
}

// What enables the buttons: the maker's course tree never goes out, and
// only a tree the service knows can be locked or withdrawn there.
bool MaySend(const TopicTree* tree) { return tree != nullptr && tree->ItemID != kCourseTopicTreeId; }
bool MayToggle(const TopicTree* tree) { return MaySend(tree) && tree->GlobalID != 0; }

} // namespace

UploadRules TopicTreeSendRules() { return TopicRules(ReasonRule::EndsUpload); }
UploadRules TopicTreeLockRules() { return TopicRules(ReasonRule::EndsReply); }
UploadRules TopicTreeDeleteRules() { return TopicRules(ReasonRule::EndsUpload); }

int ToggledTreeFlag(int value) { return value == 1 ? 0 : 1; }

int UnlinkOwnExamsFromTree(ListRegistry& lists, int itemId)
{
    int unlinked = 0;
    for (Exam* exam = lists.MyExams.head; exam != nullptr; exam = exam->next) {
        if (exam->ATTID != itemId) continue;
        ClearQuestionTopicLinks(exam);
        if (exam->topicMap != nullptr) {
            FreeExamTreeMap(exam->topicMap);
            exam->topicMap = nullptr;
        }
        exam->ATTID = 0;
        ++unlinked;
    }
    return unlinked;
}

TopicTreeUploads::TopicTreeUploads(TopicTreeUploadsHost host, QObject* parent) : QObject(parent), host_(std::move(host))
{
    waiter_ = new UploadWaiter(*host_.client, host_.statusBar, this);
}

TopicTreeUploads::~TopicTreeUploads() = default;

std::u16string TopicTreeUploads::Host() const { return host_.context().endpoint.ServiceHost.str(); }

void TopicTreeUploads::Status(const std::u16string& text)
{
    if (host_.statusBar != nullptr) host_.statusBar->showMessage(toQString(text));
}

UploadOutcome TopicTreeUploads::Exchange(std::vector<std::string> chunks, const UploadRules& rules,
                                         QPushButton* progressButton)
{
    EnableButton(progressButton, false);
    waiter_->setStatusBar(host_.statusBar);
    last_ = waiter_->run(std::move(chunks), rules, host_.context(), host_.beforeChunk);
    return last_;
}

void TopicTreeUploads::SendTopicTreeToInternetClick()
{
    TopicTree* tree = host_.currentTree ? host_.currentTree() : nullptr;
    if (!MaySend(tree)) return;
    const BusyCursor busy;
    TopicTreeUpload upload =
        BuildTopicTreeUploadBodies(*tree, false, host_.keyText ? host_.keyText() : std::u16string(), host_.logFolder);
    if (!upload.result) {
        Status(WebFailureText(Host(), true));
        return;
    }
    const UploadOutcome outcome = Exchange(std::move(upload.texts), TopicTreeSendRules(), nullptr);
    if (outcome.failed) {
        Status(outcome.statusText);
        return;
    }
    if (!outcome.acknowledged) {
        // A refusal without a reason still tells the user something.
        Status(outcome.Reason ? *outcome.Reason : FormatUiText(UploadMessage(78), {tree->ItemName.str()}));
        return;
    }
    // A reply without an id leaves the tree's link to the service as it was.
    if (outcome.GlobalID) tree->GlobalID = *outcome.GlobalID;
    Status(FormatUiText(UploadMessage(91), {tree->ItemName.str(), Host()}));
    if (host_.refreshTopicTreeList) host_.refreshTopicTreeList();
}

void TopicTreeUploads::LockTopicTreeFromInternetBtnClick() { ToggleOnService(Toggle::Lock); }

void TopicTreeUploads::DeleteTopicTreeFromInternetBtnClick() { ToggleOnService(Toggle::Delete); }

void TopicTreeUploads::ToggleOnService(Toggle which)
{
    TopicTree* tree = host_.currentTree ? host_.currentTree() : nullptr;
    // The button's own condition, so no other way in sends what it may not.
    if (!MayToggle(tree)) return;
    const bool lock = which == Toggle::Lock;
    int& flag = lock ? tree->Locked : tree->Deleted;
    QPushButton* button = lock ? host_.LockTopicTreeFromInternetBtn : host_.DeleteTopicTreeFromInternetBtn;
    const std::u16string label = tree->ItemName.str();
    const int before = flag;
    // The question follows what the toggle will do.
    const int question = before == 1 ? 90 : (lock ? kLockQuestion : 92);
    if (!AppDialogs().askYesNo(host_.window, toQString(FormatUiText(UploadMessage(question), {label})),
                               toQString(GetText(kQuestionCaptionText))))
        return;
    const BusyCursor busy;
    flag = ToggledTreeFlag(before);
    TopicTreeUpload upload =
        BuildTopicTreeUploadBodies(*tree, lock, host_.keyText ? host_.keyText() : std::u16string(), host_.logFolder);
    UploadOutcome outcome;
    if (upload.result) {
        outcome = Exchange(std::move(upload.texts), lock ? TopicTreeLockRules() : TopicTreeDeleteRules(), button);
    } else {
        outcome.failed = true;
    }
    if (outcome.failed) {
        flag = before;
        Status(FormatUiText(UploadMessage(78), {label}));
        EnableButton(button, true);
        return;
    }
    if (!outcome.acknowledged) {
        flag = before;
        Status(outcome.Reason ? *outcome.Reason : FormatUiText(UploadMessage(78), {label}));
        // The button comes back with a reason too: the refusal is final
        // for this attempt only.
        EnableButton(button, true);
        if (!lock && host_.topicTreeListChanged) host_.topicTreeListChanged();
        return;
    }
    const std::u16string done = FormatUiText(UploadMessage(flag != 0 ? 85 : 86), {label});
    EnableButton(button, true);
    if (lock) {
        if (host_.refreshTopicTreeList) host_.refreshTopicTreeList();
    } else {
        // Only a withdrawn tree takes the own exams' topic links with it; a
        // tree shared again keeps them.
        if (flag != 0) UnlinkOwnExamsFromTree(*host_.lists, tree->ItemID);
        TopicTree* next = FindFirst(host_.lists->TopicTrees, [](const TopicTree& t) { return t.Deleted == 0; });
        if (host_.setCurrentTree) host_.setCurrentTree(next);
        if (host_.refillTree) host_.refillTree(next);
        if (host_.refreshTopicTreeList) host_.refreshTopicTreeList();
    }
    Status(done);
}

} // namespace zembrik
