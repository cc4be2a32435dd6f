// The My Exams tab's service buttons against the loopback service, in both
// shipped languages: the send button shares an own exam, the publish button
// publishes it, and the lock and share buttons follow the shared exam.
// Pictures go to ZEMBRIK_SCREENSHOT_DIR when it names a folder.

#include "shell/main_win.h"

#include "app/platform/qt_app.h"
#include "datagen/own_service_replies.h"
#include "lists/own_exam_lists.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"
#include "web/service_endpoint.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zembrik {
namespace {

// Pending events run even when no picture is wanted, so the window goes through the same steps
// with and without the variable. Without it nothing is grabbed or written.
void Shot(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    QCoreApplication::processEvents();
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Wraps a body in the envelope of a service answer, so that a test spells out just the fields it
// cares about.
test::LoopbackReply Reply(const std::string& body)
{
    return test::XmlReply("<ZembrikExamResult><SessionID>x</SessionID>" + body + "</ZembrikExamResult>");
}

// There is no fixture here, so each language pass installs its own dialogs, service and folder,
// and undoes the shared state at its end.
TEST(OwnExamActionsWindow, SendThenPublishAnOwnExam)
{
    test::QtApp app;
    for (const std::string lang : {"tr", "en"}) {
        SCOPED_TRACE(lang);
        test::TempWorkDir dir;
        test::LoopbackService svc;
        ScriptedDialogs dialogs;
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        ASSERT_TRUE(
            LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / ("data/db/Language_" + lang + ".xml")).ok);
        std::filesystem::create_directories(dir.path() / "log");
        // A reference to the endpoint in use, so these assignments redirect the requests that
        // follow. Each pass starts a new service, so the host must be set again before the window
        // sends anything.
        ServiceEndpoint& e = CurrentServiceEndpoint();
        e.ServiceHost.setUtf8(svc.host());
        e.ServicePath = u"qb/zembrik";
        e.Scheme = "http";
        {
            // The inner block ends the window's life before the dialogs are taken away and the
            // registry is freed.
            MainWin window(dir.path());
            User user{};
            user.UserID = 42;
            user.Name = u"Ayşe";
            user.Last = u"Kaya";
            user.SessionID = u"s3cr3t";
            user.SendMyExamResultsAuthorized = 1;
            user.SendExamResultsAuthorized = 1;
            user.ScreenAuthorized = 1;
            user.UserType = 3;
            window.loggedInUser = &user;
            window.databaseLoaded = true;
            Exam* exam = datagen::SharedOwnExam(Lists(), 5, 0, 20, 3, 2000);
            exam->EID = 1;
            exam->CreatedBy = 0;
            exam->Info = u"Deneme 7";
            AppendMyExam(Lists(), exam);
            // The exam was given number 1 by hand, so the counter is moved past it to keep a later
            // new exam from getting the same number.
            Lists().NextMyExamId = 2;
            window.FillListsAfterLogin(user, nullptr);
            window.ApplyTexts();
            window.resize(1180, 760);
            window.show();
            window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("MyExamsTab")));
            OwnExamLists& own = window.ownExamLists();
            own.FillMyExamListGrid();
            // Row 0 is the header, so the single exam is in row 1. Selecting it makes it the
            // current exam and sets the buttons, hence the fill must come first.
            own.MyExamListGridSelectCell(1);
            ASSERT_EQ(window.state.current.CurrentMyExam, exam);
            // Never shared: it can be sent and published, not locked or hidden.
            ASSERT_TRUE(own.SendMyExamsToInternet->isEnabled());
            EXPECT_TRUE(own.PublishMyExamToStudentsBtn->isEnabled());
            EXPECT_FALSE(own.LockMyExamFromInternetBtn->isEnabled());
            EXPECT_FALSE(own.DeleteMyExamFromInternetBtn->isEnabled());
            // The menu items are set when the menu opens, not by the selection, so its handler is
            // called before they are looked at.
            own.MyExamsPopupMenuPopup();
            EXPECT_TRUE(own.SendMyExamToInternetPopup->isEnabled());
            EXPECT_TRUE(own.PublishMyExamToStudentsPopup->isEnabled());
            EXPECT_FALSE(own.LockMyExamFromInternetPopup->isEnabled());

            // The reply and the answer to the question are both queued before the click. The
            // exchange is complete when click() returns, as the checks follow without waiting: the
            // 901 in the exam is the GlobalID of this reply.
            svc.onPost("ExamResults", {Reply("<Result>1</Result><GlobalID>901</GlobalID>")});
            dialogs.answer(true);
            own.SendMyExamsToInternet->click();
            EXPECT_EQ(exam->GlobalID, 901);
            EXPECT_EQ(exam->instances.head->SendStatus, 1);
            EXPECT_TRUE(window.statusBar1()->currentMessage().contains(QString::fromStdString(svc.host())));
            // The grid refresh selected the exam again: now it can be locked.
            EXPECT_EQ(window.state.current.CurrentMyExam, exam);
            EXPECT_TRUE(own.LockMyExamFromInternetBtn->isEnabled());
            EXPECT_TRUE(own.DeleteMyExamFromInternetBtn->isEnabled());
            Shot(window, "my_exams_sent_" + lang);

            // Publishing asks, then sends the exam with the flag set.
            svc.onPost("ExamResults", {Reply("<Result>1</Result><GlobalID>901</GlobalID>")});
            dialogs.answer(true);
            own.PublishMyExamToStudentsBtn->click();
            EXPECT_EQ(exam->Published, 1);
            // The expected message is built from the same language entry with the exam's name
            // filled in, so this holds in both languages.
            EXPECT_EQ(window.statusBar1()->currentMessage().toStdU16String(),
                      FormatUiText(GetText("NoForm", "Message", 79), {std::u16string(u"Deneme 7")}));
            // The last logged request is the publish. Its body is checked too, because the local
            // flag alone would not show that the service was told.
            EXPECT_NE(svc.log().back().plainBody.find("<Published>1</Published>"), std::string::npos);
            // Selecting the row again refreshes the button, which now carries the second text of
            // its entry for a published exam.
            own.MyExamListGridSelectCell(1);
            EXPECT_EQ(own.PublishMyExamToStudentsBtn->text(),
                      QString::fromStdU16String(GetText("mainWin", "PublishMyExamToStudentsBtn", 1)));
            Shot(window, "my_exams_published_" + lang);

            dialogs.answer(true); // the close question
            window.close();
        }
        // The dialogs object ends with this pass, so the pointer to it is cleared first.
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
    }
}

} // namespace
} // namespace zembrik
