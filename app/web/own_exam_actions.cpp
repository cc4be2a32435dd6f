/*
 * Sends whole exams to the service and brings the local records in line with its answer. Each
 * action checks the user's rights, gets a yes from the user and passes the built chunks to
 * Exchange, which leaves the outcome in last_ until the next exchange overwrites it. The toggles
 * write the new flag into the exam before building, because the chunks are built from that record,
 * and restore the old value if building, sending or acknowledgement fails. What an accepted reply
 * changes is stored before the lists are redrawn, so that they show it.
 */
#include "web/own_exam_actions.h"

#include "model/exam_results_upload.h"
#include "model/message_texts.h"
#include "model/number_text.h"
#include "model/own_exam_upload.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "web/http_status_text.h"
#include "web/upload_actions.h"
#include "web/upload_ui.h"
#include "web/upload_wait.h"

#include <QPushButton>
#include <QStatusBar>

namespace zembrik {

namespace {

constexpr UiTextRef kConfirmSendText{"NoForm", "Message", 14};
constexpr UiTextRef kSentLeadText{"NoForm", "Message", 40};
constexpr UiTextRef kSentMiddleText{"NoForm", "Message", 41};
constexpr UiTextRef kSentTailText{"NoForm", "Message", 42};
constexpr UiTextRef kExamSentText{"NoForm", "Message", 72, "ds"};
constexpr UiTextRef kAskPublishText{"NoForm", "Message", 75, "s"};
constexpr UiTextRef kAskWithdrawText{"NoForm", "Message", 76, "s"};
constexpr UiTextRef kAskShareText{"NoForm", "Message", 77, "s"};
constexpr UiTextRef kNotAcceptedText{"NoForm", "Message", 78, "s"};
constexpr UiTextRef kPublishedText{"NoForm", "Message", 79, "s"};
constexpr UiTextRef kWithdrawnText{"NoForm", "Message", 80, "s"};
constexpr UiTextRef kUnsharedText{"NoForm", "Message", 81, "s"};
constexpr UiTextRef kSharedText{"NoForm", "Message", 82, "s"};
constexpr UiTextRef kAskLockText{"NoForm", "Message", 83, "s"};
constexpr UiTextRef kAskUnlockText{"NoForm", "Message", 84, "s"};
constexpr UiTextRef kLockedText{"NoForm", "Message", 85, "s"};
constexpr UiTextRef kUnlockedText{"NoForm", "Message", 86, "s"};
constexpr UiTextRef kServiceCopyDiffersText{"NoForm", "Message", 94, "s"};
// The box of an own exam that its maker marked as not to be published.
constexpr UiTextRef kNotPublishableText{"NoForm", "Message", 122, "s"};
constexpr UiTextRef kNoRightText{"NoForm", "Message", 13};

std::u16string Text(const UiTextRef& ref) { return GetText(ref); }

std::u16string Text(const UiTextRef& ref, std::u16string_view label)
{
    return FormatUiText(GetText(ref), {std::u16string(label)});
}

// User types 4 and 5 are kept from every action here, whatever their individual rights say.
bool Restricted(const User& user) { return user.UserType == 4 || user.UserType == 5; }

bool IsPublish(MyExamToggle t) { return t == MyExamToggle::PublishButton || t == MyExamToggle::PublishPopup; }
bool IsLock(MyExamToggle t) { return t == MyExamToggle::LockButton || t == MyExamToggle::LockPopup; }

// A refusal gives a reason only when it has some text to show.
const std::u16string* GivenReason(const UploadOutcome& outcome)
{
    // A reason that is present but empty counts as none, so callers fall back to their own text
    // instead of showing a blank status. The pointer leads into the outcome and is good only as
    // long as that is unchanged.
    return outcome.Reason && !outcome.Reason->empty() ? &*outcome.Reason : nullptr;
}

} // namespace

UploadRules MyExamUploadRules(bool popup)
{
    UploadRules r = MyExamResultsRules();
    if (popup) r.numbers = {"GlobalID"};
    return r;
}

int ToggledPublished(int value) { return value != 0 ? 0 : 1; }
int ToggledFlag(int value) { return value == 1 ? 0 : 1; }

OwnExamActions::OwnExamActions(OwnExamActionsHost host, QObject* parent) : QObject(parent), host_(std::move(host))
{
    // The waiter is a child of this object, so Qt deletes it and the destructor has nothing to do.
    waiter_ = new UploadWaiter(*host_.client, host_.statusBar, this);
}

OwnExamActions::~OwnExamActions() = default;

const User& OwnExamActions::CurrentUser() const
{
    // A reference must outlive the call, hence the static. With nobody logged in, callers read a
    // default User instead of having to test for null.
    static const User none{};
    const User* u = host_.user ? host_.user() : nullptr;
    return u != nullptr ? *u : none;
}

std::u16string OwnExamActions::HostText() const { return host_.context().endpoint.ServiceHost.str(); }

void OwnExamActions::Status(const std::u16string& text)
{
    if (host_.statusBar != nullptr) host_.statusBar->showMessage(toQString(text));
}

bool OwnExamActions::Ask(const std::u16string& text)
{
    return AppDialogs().askYesNo(host_.window, toQString(text), toQString(GetText(kQuestionCaptionText)));
}

void OwnExamActions::Refresh(int row)
{
    if (host_.reselectMyExamRow) host_.reselectMyExamRow(row);
}

bool OwnExamActions::MaySendMyExam() const
{
    const User* u = host_.user ? host_.user() : nullptr;
    return u != nullptr && !Restricted(*u);
}

bool OwnExamActions::MayToggle(MyExamToggle toggle, const Exam& exam) const
{
    const User* u = host_.user ? host_.user() : nullptr;
    // A missing user, a restricted type or the lack of the sending right each rule out every
    // toggle, before the exam is looked at.
    if (u == nullptr || Restricted(*u) || u->SendMyExamResultsAuthorized == 0) return false;
    // Lock and share act on the service's copy, which a never-sent exam lacks.
    return IsPublish(toggle) || exam.GlobalID >= 1;
}

bool OwnExamActions::MayPublishExam() const
{
    const User* u = host_.user ? host_.user() : nullptr;
    return u != nullptr && !Restricted(*u) && u->SendExamResultsAuthorized != 0;
}

// True says only that the exchange did not fail. Whether the service accepted the exam is in
// last_.acknowledged, which callers must test separately. The button is switched off here and not
// switched on again; that is left to the callers.
bool OwnExamActions::Exchange(std::vector<std::string> chunks, const UploadRules& rules, QPushButton* progressButton)
{
    EnableButton(progressButton, false);
    waiter_->setStatusBar(host_.statusBar);
    last_ = waiter_->run(std::move(chunks), rules, host_.context(), host_.beforeChunk);
    return !last_.failed;
}

void OwnExamActions::SendMyExam(bool popup)
{
    Exam* exam = host_.current->CurrentMyExam;
    if (exam == nullptr || !MaySendMyExam()) return;
    bool asked = false;
    // An exam without a service id has no copy to compare. When the fetch does not bring exactly
    // one exam, or the copy is the same, the upload goes on with the ordinary question.
    if (exam->GlobalID >= 1 && host_.downloadMyExamDetail) {
        const int fetched = host_.downloadMyExamDetail(exam->GlobalID);
        if (fetched == 1 && MyExamDiffersFromDownload(*host_.lists, *exam)) {
            asked = true;
            const DialogAnswer a =
                AppDialogs().askYesNoCancel(host_.window, toQString(Text(kServiceCopyDiffersText, ExamLabel(*exam))),
                                            toQString(GetText(kQuestionCaptionText)));
            // Yes sends the local exam as it stands, No first takes over the service's copy and
            // then sends the result, and any other answer ends the action.
            if (a == DialogAnswer::No && host_.applyDownloadedMyExams) {
                host_.applyDownloadedMyExams();
                // The merge may replace the current records, so the old pointer must not be used
                // after it; a null here ends the action below.
                exam = host_.current->CurrentMyExam;
            }
            // Cleared before the return below, so that a cancelled send leaves no staged copy
            // behind either.
            ClearDownloadedExams(*host_.lists);
            if ((a != DialogAnswer::Yes && a != DialogAnswer::No) || exam == nullptr) return;
        }
        // A leftover copy would reach the next merge.
        ClearDownloadedExams(*host_.lists);
    }
    const int row = host_.selectedMyExamRow ? host_.selectedMyExamRow() : -1;
    // Taken after a possible merge, so it belongs to the exam that is really sent. The same
    // sitting is marked as sent later, even if another is selected by then.
    ExamInstance* first = exam->instances.head;
    OwnExamUpload upload = BuildMyExamChunks(*host_.lists, *exam, false, first, *host_.chunkSize, host_.logFolder);
    if (!upload.result) {
        Status(WebFailureText(HostText(), true));
        return;
    }
    // The question about the differing copy already served as consent; a second one is put only
    // when that was not shown.
    if (!asked && !Ask(ExamLabel(*exam) + u" " + Text(kConfirmSendText))) return;
    const int globalIdBefore = exam->GlobalID;
    if (!Exchange(std::move(upload.texts), MyExamUploadRules(popup), host_.SaveMyDatabaseBtn)) {
        Status(last_.statusText);
        EnableButton(host_.SaveMyDatabaseBtn, CurrentUser().SendMyExamResultsAuthorized != 0);
        return;
    }
    // The exchange ran but the service did not accept the exam: ids, creator and send time stay as
    // they were, and the service's reason is shown if it gave one.
    if (!last_.acknowledged) {
        Refresh(row);
        const std::u16string* reason = GivenReason(last_);
        Status(reason != nullptr ? *reason : WebFailureText(HostText(), true));
        return;
    }
    // The popup's rules read no id but GlobalID, so that alone is stored, after the creator stamp
    // has been given the id from before the send. The button's reply goes through KeepCarriedIds.
    if (popup) {
        StampCreator(*exam, globalIdBefore, last_, CurrentUser());
        if (last_.GlobalID) exam->GlobalID = *last_.GlobalID;
    } else {
        KeepCarriedIds(*exam, last_);
    }
    if (first != nullptr) MarkInstanceSent(*first, host_.now ? host_.now() : std::u16string());
    // The exam itself counts as one item: an itemCount of 4 is reported as 3 sheets, and a count
    // of 1 gets the text for an exam sent alone.
    const int sheets = upload.itemCount - 1;
    const std::u16string host = HostText();
    const std::u16string text = sheets > 0
                                    ? Text(kSentLeadText) + u" " + FormatIntU(sheets) + u" " + Text(kSentMiddleText) +
                                          u" '" + host + u"'" + Text(kSentTailText) + u"."
                                    : FormatUiText(Text(kExamSentText), {std::int64_t{1}, host});
    Refresh(row);
    Status(text);
    EnableButton(host_.SaveMyDatabaseBtn, CurrentUser().SendMyExamResultsAuthorized != 0);
}

void OwnExamActions::Toggle(MyExamToggle toggle)
{
    Exam* exam = host_.current->CurrentMyExam;
    if (exam == nullptr || !MayToggle(toggle, *exam)) return;
    // A copy, so the closing message does not depend on the exam record after the lists and
    // selection have changed.
    const std::u16string label = exam->Info.str();
    const bool publish = IsPublish(toggle), lock = IsLock(toggle);
    // A reference into the exam: assigning to flag changes the record at once, and flag = saved is
    // the whole rollback. Delete works on DeletedFromInternet.
    int& flag = publish ? exam->Published : lock ? exam->Locked : exam->DeletedFromInternet;
    const int saved = flag;
    // The flag is still untouched here, so leaving needs no rollback.
    if (toggle == MyExamToggle::PublishButton && exam->SUC == 1) {
        AppDialogs().showError(host_.window, toQString(Text(kNotPublishableText, label)),
                               toQString(GetText(kWarningCaptionText)));
        return;
    }
    const int toggled = publish ? ToggledPublished(saved) : ToggledFlag(saved);
    // The question names the way the flag goes, so a stray value (2) that
    // becomes 1 is asked as a lock, not an unlock.
    const UiTextRef& question = publish ? (toggled == 0 ? kAskWithdrawText : kAskPublishText)
                                : lock  ? (toggled == 0 ? kAskUnlockText : kAskLockText)
                                        : kAskShareText;
    if (!Ask(Text(question, label))) return;
    // Set before the chunks are built so that they carry the new value. From here on, each way out
    // without an acknowledgement must restore it.
    flag = toggled;
    const int row = host_.selectedMyExamRow ? host_.selectedMyExamRow() : -1;
    QPushButton* button = publish ? host_.PublishMyExamToStudentsBtn
                          : lock  ? host_.LockMyExamFromInternetBtn
                                  : host_.DeleteMyExamFromInternetBtn;
    auto fill = [this] {
        if (host_.fillMyExamListGrid) host_.fillMyExamListGrid();
    };
    auto buttonByRight = [this, button] { EnableButton(button, CurrentUser().SendMyExamResultsAuthorized != 0); };
    ExamInstance* first = exam->instances.head;
    OwnExamUpload upload = BuildMyExamChunks(*host_.lists, *exam, lock, first, *host_.chunkSize, host_.logFolder);
    const int globalIdBefore = exam->GlobalID;
    // A failed build short-circuits the test, so nothing is sent; both failures restore the flag
    // before the list is redrawn, which then shows the old state.
    if (!upload.result || !Exchange(std::move(upload.texts), MyExamUploadRules(false), button)) {
        flag = saved;
        fill();
        Status(Text(kNotAcceptedText, label));
        buttonByRight();
        return;
    }
    if (!last_.acknowledged) {
        flag = saved;
        const std::u16string* reason = GivenReason(last_);
        // A refused LockPopup selects its row again in either case, a refused PublishPopup only
        // when no reason came. With a reason, the two publish toggles also skip the refill, so
        // their list and selection stay as they are.
        const bool popupRefresh =
            toggle == MyExamToggle::LockPopup || (toggle == MyExamToggle::PublishPopup && reason == nullptr);
        if (reason == nullptr || !publish) fill();
        if (popupRefresh) Refresh(row);
        if (reason != nullptr) {
            Status(*reason);
        } else {
            Status(Text(kNotAcceptedText, label));
            buttonByRight();
        }
        return;
    }
    const User& user = CurrentUser();
    // A starting value only: each case below replaces it with the text for its own result.
    const UiTextRef* done = &kNotAcceptedText;
    switch (toggle) {
    case MyExamToggle::PublishButton:
    case MyExamToggle::PublishPopup:
        // The stamp gets the id from before the send and runs before KeepCarriedIds stores the ids
        // of the reply.
        StampCreator(*exam, globalIdBefore, last_, user);
        KeepCarriedIds(*exam, last_);
        // The sitting whose sheets went is the one marked, whichever is shown.
        if (first != nullptr) {
            MarkInstanceSent(*first, host_.now ? host_.now() : std::u16string());
            if (host_.myInstancesChanged) host_.myInstancesChanged();
        }
        fill();
        if (toggle == MyExamToggle::PublishPopup) Refresh(row);
        done = flag != 0 ? &kPublishedText : &kWithdrawnText;
        break;
    case MyExamToggle::Delete:
    case MyExamToggle::LockButton:
        // The refilled list has no row selected, so the current exam and sitting are dropped first
        // and the label rewritten afterwards to match.
        host_.current->CurrentMyExam = nullptr;
        host_.current->CurrentMyInstance = nullptr;
        fill();
        if (host_.showSelectedMyExamLabel) host_.showSelectedMyExamLabel();
        // For sharing, the flag means deleted from the service: 1 reports the exam as unshared, 0
        // as shared again.
        done = lock ? (flag != 0 ? &kLockedText : &kUnlockedText) : (flag != 0 ? &kUnsharedText : &kSharedText);
        break;
    case MyExamToggle::LockPopup:
        StampCreator(*exam, globalIdBefore, last_, user);
        if (last_.GlobalID) exam->GlobalID = *last_.GlobalID;
        // Unlike the button, the popup selects its row again: the selection is dropped, the list
        // rebuilt, and Refresh then makes the row's exam current before the label is written.
        host_.current->CurrentMyExam = nullptr;
        host_.current->CurrentMyInstance = nullptr;
        fill();
        Refresh(row);
        if (host_.showSelectedMyExamLabel) host_.showSelectedMyExamLabel();
        done = flag != 0 ? &kLockedText : &kUnlockedText;
        break;
    }
    Status(Text(*done, label));
}

void OwnExamActions::PublishExamToStudentsBtnClick()
{
    Exam* exam = host_.current->CurrentExam;
    if (exam == nullptr || !MayPublishExam()) return;
    const User& user = CurrentUser();
    // An exam of type 4 needs the screen right besides the publishing right. The message names the
    // exam and, if there is one, the current sitting.
    if (exam->Type == 4 && user.ScreenAuthorized == 0) {
        std::u16string first = exam->ExamName.str() + u" ";
        if (host_.current->CurrentInstance != nullptr) first += host_.current->CurrentInstance->ITS.view();
        AppDialogs().showError(host_.window, toQString(first + u" " + Text(kNoRightText)),
                               toQString(GetText(kWarningCaptionText)));
        return;
    }
    const std::u16string label = exam->Info.str();
    const int saved = exam->Published;
    if (!Ask(Text(saved != 0 ? kAskWithdrawText : kAskPublishText, label))) return;
    // As in Toggle, the record changes before the chunks are built from it, and both failure
    // branches below put the saved value back.
    exam->Published = ToggledPublished(saved);
    auto fill = [this] {
        if (host_.fillExamListGrid) host_.fillExamListGrid();
    };
    auto buttonByRight = [this] {
        EnableButton(host_.PublishExamToStudentsBtn, CurrentUser().SendExamResultsAuthorized != 0);
    };
    ExamInstance* first = exam->instances.head;
    ExamResultsUpload upload = BuildExamResultsChunks(*host_.lists, host_.current->CurrentSchool, *exam, first,
                                                      *host_.chunkSize, host_.logFolder);
    if (!upload.result ||
        !Exchange(std::move(upload.texts), MyExamUploadRules(false), host_.PublishExamToStudentsBtn)) {
        exam->Published = saved;
        fill();
        Status(Text(kNotAcceptedText, label));
        buttonByRight();
        return;
    }
    if (!last_.acknowledged) {
        exam->Published = saved;
        // A given reason is shown by itself; without one the list is redrawn, the general text
        // shown and the button set by the user's right.
        if (const std::u16string* reason = GivenReason(last_)) {
            Status(*reason);
        } else {
            fill();
            Status(Text(kNotAcceptedText, label));
            buttonByRight();
        }
        return;
    }
    // A catalogue exam takes over the ids of the reply but gets no creator stamp.
    KeepCarriedIds(*exam, last_);
    if (first != nullptr) {
        MarkInstanceSent(*first, host_.now ? host_.now() : std::u16string());
        if (host_.instancesChanged) host_.instancesChanged();
    }
    fill();
    // Published already holds the new value here, so 1 reports the exam as published and 0 as
    // withdrawn.
    Status(Text(exam->Published != 0 ? kPublishedText : kWithdrawnText, label));
}

} // namespace zembrik
