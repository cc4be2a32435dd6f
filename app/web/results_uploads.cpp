/*
 * Handles the buttons that exchange results, own exams and school data with the service. An upload
 * handler checks its preconditions, builds the chunks, asks the user, sends through Exchange and
 * then updates the records and the status bar. An outcome is acknowledged, failed, or answered
 * without acknowledgement; Exchange already shows the text of a failure, so the handlers add their
 * own message only for the other two. Optional callbacks of the host are tested before each call.
 */
#include "web/results_uploads.h"

#include "model/exam_results_upload.h"
#include "model/message_texts.h"
#include "model/number_text.h"
#include "model/own_exam_upload.h"
#include "model/school_upload.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "web/http_status_text.h"
#include "web/upload_actions.h"
#include "web/upload_ui.h"
#include "web/upload_wait.h"

#include <QApplication>
#include <QPushButton>
#include <QStatusBar>

namespace zembrik {

ServiceUploads::ServiceUploads(ServiceUploadsHost host, QObject* parent) : QObject(parent), host_(std::move(host))
{
    // Uses host_, since the parameter has been moved from by now. The client is dereferenced here,
    // so the host must have it at construction; the status bar may still be null.
    waiter_ = new UploadWaiter(*host_.client, host_.statusBar, this);
}

ServiceUploads::~ServiceUploads() = default;

// Falls back to one shared empty User when the host has no callback or no user, so callers can
// read rights without a null test.
const User& ServiceUploads::CurrentUser() const
{
    static const User none{};
    const User* u = host_.user ? host_.user() : nullptr;
    return u != nullptr ? *u : none;
}

void ServiceUploads::Status(const std::u16string& text)
{
    if (host_.statusBar != nullptr) host_.statusBar->showMessage(toQString(text));
}

bool ServiceUploads::Ask(const std::u16string& text)
{
    return AppDialogs().askYesNo(host_.window, toQString(text), toQString(GetText(kQuestionCaptionText)));
}

// Joins numbered message parts around the count and the service host in quotes, so the words and
// their order come from the messages 40, 41 and 42.
std::u16string ServiceUploads::SentText(int count) const
{
    const UploadContext c = host_.context();
    return UploadMessage(40) + u" " + FormatIntU(count) + u" " + UploadMessage(41) + u" '" +
           c.endpoint.ServiceHost.str() + u"'" + UploadMessage(42) + u".";
}

// Sets both buttons by the user's right instead of simply switching them on, so ending an upload
// cannot enable a button the user may not use.
void ServiceUploads::EnableSendButtons()
{
    const bool right = CurrentUser().SendExamResultsAuthorized != 0;
    EnableButton(host_.SaveDatabaseBtn, right);
    EnableButton(host_.SaveAllBtn, right);
}

// Disables the progress button but does not enable it again; that is left to the caller, which
// knows the right that governs it. Callers without such a button pass null.
UploadOutcome ServiceUploads::Exchange(std::vector<std::string> chunks, const UploadRules& rules,
                                       QPushButton* progressButton)
{
    EnableButton(progressButton, false);
    // Set again before each run, so the waiter reports to the bar that host_ holds now.
    waiter_->setStatusBar(host_.statusBar);
    last_ = waiter_->run(std::move(chunks), rules, host_.context(), host_.beforeChunk);
    if (last_.failed) Status(last_.statusText);
    return last_;
}

void ServiceUploads::SaveDatabaseBtnClick()
{
    Exam* exam = host_.current->CurrentExam;
    ExamInstance* instance = host_.current->CurrentInstance;
    const User& user = CurrentUser();
    // The button's own right, so a menu cannot send what the button may not.
    if (exam == nullptr || instance == nullptr || user.SendExamResultsAuthorized == 0) return;
    const std::u16string label = exam->ExamName.str() + u" " + instance->ITS.str();
    // An exam of Type 4 needs a second right, ScreenAuthorized. The refusal comes before anything
    // is built or asked.
    if (exam->Type == 4 && user.ScreenAuthorized == 0) {
        AppDialogs().showError(host_.window, toQString(label + u" " + UploadMessage(13)),
                               toQString(GetText(kWarningCaptionText)));
        return;
    }
    // Built before the question, so the user is asked only when the chunks exist and there is
    // something to send.
    ExamResultsUpload upload = BuildExamResultsChunks(*host_.lists, host_.current->CurrentSchool, *exam, instance,
                                                      *host_.chunkSize, host_.logFolder);
    if (!upload.result) {
        Status(WebFailureText(host_.context().endpoint.ServiceHost.view(), true));
        return;
    }
    if (upload.count < 1) {
        Status(UploadMessage(43));
        EnableSendButtons();
        return;
    }
    // Returning here needs no EnableSendButtons: the buttons are disabled only inside Exchange.
    if (!Ask(label + u" " + UploadMessage(14))) return;
    const UploadOutcome outcome = Exchange(std::move(upload.texts), ExamResultsRules(), host_.SaveDatabaseBtn);
    if (outcome.acknowledged) {
        // Changes the exam and instance only after an acknowledgement, and before instancesChanged
        // tells the host. Without a clock callback the time is passed as empty text.
        ApplyExamResultsAcknowledged(*exam, *instance, outcome, host_.now ? host_.now() : std::u16string());
        if (host_.instancesChanged) host_.instancesChanged();
        Status(SentText(upload.count));
    } else if (!outcome.failed) {
        // The service answered but did not acknowledge, and Exchange has shown nothing for that
        // case.
        Status(WebFailureText(host_.context().endpoint.ServiceHost.view(), true));
    }
    EnableSendButtons();
}

void ServiceUploads::SaveAllBtnClick()
{
    Exam* exam = host_.current->CurrentExam;
    if (exam == nullptr || CurrentUser().SendExamResultsAuthorized == 0) return;
    // Here the question comes before the build, unlike in SaveDatabaseBtnClick.
    if (!Ask(exam->ExamName.str() + u" " + UploadMessage(17))) return;
    Status(UploadMessage(45));
    // Disabled by hand before the build, which is why Exchange gets no progress button below. From
    // here on every way out has to pass EnableSendButtons.
    EnableButton(host_.SaveAllBtn, false);
    // The null instance asks for the exam as a whole instead of the results of one instance.
    ExamResultsUpload upload = BuildExamResultsChunks(*host_.lists, host_.current->CurrentSchool, *exam, nullptr,
                                                      *host_.chunkSize, host_.logFolder);
    if (!upload.result) {
        Status(WebFailureText(host_.context().endpoint.ServiceHost.view(), true));
        EnableSendButtons();
        return;
    }
    const UploadOutcome outcome = Exchange(std::move(upload.texts), WholeExamRules(), nullptr);
    if (outcome.acknowledged) {
        // The reply acknowledges the exam only: no sheet went, so no
        // instance is marked sent (its results still wait for their upload).
        Status(SentText(upload.count));
    } else if (!outcome.failed) {
        Status(u"'" + host_.context().endpoint.ServiceHost.str() + u"' " + UploadMessage(10) + u".");
    }
    EnableSendButtons();
}

void ServiceUploads::SaveMyDatabaseBtnClick()
{
    Exam* exam = host_.current->CurrentMyExam;
    ExamInstance* instance = host_.current->CurrentMyInstance;
    const User& user = CurrentUser();
    // Unlike SaveDatabaseBtnClick, this goes on without a current instance, so `instance` may be
    // null all the way down.
    if (exam == nullptr || user.SendMyExamResultsAuthorized == 0) return;
    // Read before the download and a possible replacement of the records, then given to
    // myExamsChanged at the end. It is -1 when the host offers no selection.
    const int row = host_.selectedMyExamRow ? host_.selectedMyExamRow() : -1;
    // Set once the user has answered the question about differences, so that one upload does not
    // ask twice.
    bool asked = false;
    if (exam->GlobalID > 0 && host_.downloadMyExamDetail) {
        const int fetched = host_.downloadMyExamDetail(exam->GlobalID);
        // Only a result of 1 leads to the comparison. With any other result, or with equal copies,
        // the upload goes on with the local exam and the usual question.
        if (fetched == 1 && MyExamDiffersFromDownload(*host_.lists, *exam)) {
            asked = true;
            // Yes goes on with the local exam. No first applies the downloaded copy and goes on
            // with the exam that is current afterwards. Cancel sends nothing.
            const DialogAnswer a = AppDialogs().askYesNoCancel(
                host_.window, toQString(FormatUiText(UploadMessage(94), {ExamLabel(*exam)})),
                toQString(GetText(kQuestionCaptionText)));
            if (a == DialogAnswer::No && host_.applyDownloadedMyExams) {
                // After this call the old `exam` and `instance` pointers may be dead, so both are
                // fetched anew before any further use.
                host_.applyDownloadedMyExams();
                // The copy may have replaced the current records.
                exam = host_.current->CurrentMyExam;
                instance = host_.current->CurrentMyInstance;
            }
            // Comes before the return below, so that Cancel leaves no downloaded copy behind
            // either.
            ClearDownloadedExams(*host_.lists);
            if (a == DialogAnswer::Cancel || exam == nullptr) return;
        }
        // A leftover copy would reach the next merge.
        ClearDownloadedExams(*host_.lists);
    }
    OwnExamUpload upload = BuildMyExamChunks(*host_.lists, *exam, false, instance, *host_.chunkSize, host_.logFolder);
    if (!upload.result) {
        Status(WebFailureText(host_.context().endpoint.ServiceHost.view(), true));
        return;
    }
    if (!asked && !Ask(ExamLabel(*exam) + u" " + UploadMessage(14))) return;
    const UploadOutcome outcome = Exchange(std::move(upload.texts), MyExamResultsRules(), host_.SaveMyDatabaseBtn);
    // Exchange has shown the reason, and the exam stays unchanged. Only the button has to be set
    // back by the user's right.
    if (outcome.failed) {
        EnableButton(host_.SaveMyDatabaseBtn, CurrentUser().SendMyExamResultsAuthorized != 0);
        return;
    }
    // Runs for every answered upload, acknowledged or not, and takes the outcome to tell them
    // apart. It precedes myExamsChanged so that the host sees the updated records.
    ApplyMyExamAcknowledged(*exam, instance, outcome, user, host_.now ? host_.now() : std::u16string());
    if (host_.myExamsChanged) host_.myExamsChanged(row);
    if (outcome.acknowledged) {
        // The request counts the exam itself as one item; the message counts sheets.
        Status(SentText(upload.itemCount - 1));
        EnableButton(host_.SaveMyDatabaseBtn, CurrentUser().SendMyExamResultsAuthorized != 0);
    } else if (outcome.Reason) {
        // A reason that came with the outcome is shown in place of the general message.
        Status(*outcome.Reason);
    } else {
        Status(u"'" + host_.context().endpoint.ServiceHost.str() + u"' " + UploadMessage(10) + u".");
    }
}

void ServiceUploads::SendSchoolDataToInternetClick()
{
    const SchoolDataLists lists = MySchoolDataLists(*host_.lists);
    // The question names the first own school only; without any school the label is empty.
    const std::u16string label = host_.lists->MySchools.head != nullptr ? host_.lists->MySchools.head->Name.str() : u"";
    SchoolDataUpload upload = BuildSchoolDataChunks(lists, *host_.chunkSize, host_.logFolder);
    if (!upload.result) {
        Status(WebFailureText(host_.context().endpoint.ServiceHost.view(), true));
        return;
    }
    if (upload.recordCount < 1) {
        Status(UploadMessage(43));
        return;
    }
    if (!Ask(FormatUiText(UploadMessage(69), {label}))) return;
    // No button shows the progress here, so nothing has to be enabled afterwards.
    const UploadOutcome outcome = Exchange(std::move(upload.texts), SchoolDataRules(), nullptr);
    // The pairs stand as the service answered them, acknowledged or not.
    const SchoolIdPairsApplied applied = ApplySchoolIdPairs(*host_.lists, outcome.ids);
    std::u16string status;
    if (outcome.acknowledged)
        status = FormatUiText(UploadMessage(68),
                              {std::int64_t{upload.recordCount}, host_.context().endpoint.ServiceHost.str()});
    else if (!outcome.failed)
        status = u"'" + host_.context().endpoint.ServiceHost.str() + u"' " + UploadMessage(10) + u".";
    // The note on refused pairs follows the message, or stands alone after a failed upload, where
    // `status` is still empty.
    if (!applied.refused.empty()) status += (status.empty() ? u"" : u" ") + RefusedIdPairsNote(applied.refused);
    // An empty status must not be shown: after a failure it would wipe the text that Exchange put
    // in the bar.
    if (!status.empty()) Status(status);
}

void ServiceUploads::GetSchoolDataFromInternetClick()
{
    if (!Ask(UploadMessage(70))) return;
    // Needs its name: an unnamed object would end with this line, while this one lasts until the
    // method returns.
    const BusyCursor busy;
    // Any result but 1 ends the method without a message from here. The 4 stands in when the host
    // cannot reload, and so ends it too.
    const int reloaded = host_.reloadMySchool ? host_.reloadMySchool() : 4;
    if (reloaded != 1) return;
    // Only after a successful reload, so the selectors are filled from the new lists; the users
    // are assigned last.
    if (host_.fillSchoolSelectors) host_.fillSchoolSelectors();
    Status(UploadMessage(48));
    if (host_.assignUsersToMySchool) host_.assignUsersToMySchool();
}

} // namespace zembrik
