// The main window's upload buttons and downloaded-form selects against the
// loopback service, in both shipped languages: the own exam's send button
// marks its sitting sent, and the our-forms tab lists the valid forms.
// Pictures go to ZEMBRIK_SCREENSHOT_DIR when it names a folder.

#include "shell/main_win.h"

#include "app/platform/qt_app.h"
#include "datagen/own_service_replies.h"
#include "lists/catalogue_lists.h"
#include "lists/own_exam_lists.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/template_stores.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"
#include "web/service_endpoint.h"
#include "web/upload_actions.h"

#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zembrik {
namespace {

// Joins folder, slash, name and ".png", so folder "/tmp/p" and "our_forms_reloaded_en" give
// "/tmp/p/our_forms_reloaded_en.png". The result of save is not looked at, so a picture that
// cannot be written does not fail the test.
void Shot(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

TEST(UploadsWindow, OwnExamSentAndDownloadedFormsListed)
{
    test::QtApp app;
    // Each language gets its own folder, service and dialogs, so the request log starts empty and
    // the two posts counted below belong to this pass alone.
    for (const std::string lang : {"tr", "en"}) {
        SCOPED_TRACE(lang);
        test::TempWorkDir dir;
        test::LoopbackService svc;
        ScriptedDialogs dialogs;
        // The dialogs are installed as a plain pointer to a local object, so the pointer has to be
        // cleared at the end of the pass, before the object goes.
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        ASSERT_TRUE(
            LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / ("data/db/Language_" + lang + ".xml")).ok);
        std::filesystem::create_directories(dir.path() / "log");
        ServiceEndpoint& e = CurrentServiceEndpoint();
        // The endpoint is shared state, not part of the window. It is filled before any upload,
        // with the host of this pass's loopback service.
        e.ServiceHost.setUtf8(svc.host());
        e.ServicePath = u"qb/zembrik";
        e.Scheme = "http";
        {
            // The inner block ends the window's life while the dialogs, the service and the lists
            // it works with still exist. Only after it are the dialogs taken out and the lists
            // freed.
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
            // Starts as 0 so that the value 42 checked after the send can only come from the
            // logged-in user.
            exam->CreatedBy = 0;
            AppendMyExam(Lists(), exam);
            // The exam above took EID 1 by hand, so the counter is moved past it; the next exam
            // made would otherwise get the same id.
            Lists().NextMyExamId = 2;
            window.FillListsAfterLogin(user, nullptr);
            window.ApplyTexts();
            window.resize(1180, 760);
            window.show();
            window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("MyExamsTab")));
            OwnExamLists& own = window.ownExamLists();
            own.FillMyExamListGrid();
            own.MyExamListGridSelectCell(1);
            // Compares pointers: selecting row 1 must make the registry's own exam current, not a
            // copy, since the send is checked through this same pointer.
            ASSERT_EQ(window.state.current.CurrentMyExam, exam);
            ASSERT_TRUE(own.SaveMyDatabaseBtn->isEnabled());

            // Both the service's reply and the answer to the question are prepared before the
            // click, because the whole send runs inside click() and its results are checked
            // straight after it.
            svc.onPost("ExamResults", {test::XmlReply("<ZembrikExamResult><SessionID>x</SessionID><Result>1</Result>"
                                                      "<GlobalID>901</GlobalID></ZembrikExamResult>")});
            dialogs.answer(true);
            own.SaveMyDatabaseBtn->click();
            EXPECT_EQ(exam->GlobalID, 901);
            EXPECT_EQ(exam->CreatedBy, 42);
            EXPECT_EQ(exam->instances.head->SendStatus, 1);
            EXPECT_FALSE(exam->instances.head->STS.view().empty());
            EXPECT_TRUE(window.statusBar1()->currentMessage().contains(QString::fromStdString(svc.host())));
            QCoreApplication::processEvents();
            Shot(window, "my_exams_uploaded_" + lang);

            // The next send first fetches the service's copy; it differs, and
            // No puts it over the own exam before it is sent.
            {
                // The service's copy lives in a registry of its own, apart from the own exam with
                // the same id. It is turned into reply text before the registry is freed, so
                // nothing in the reply points into it.
                ListRegistry service;
                service.followsUseMySchoolInfo = false;
                Exam* copy = datagen::SharedOwnExam(service, 5, 901, 20, 3, 2000);
                copy->Info = u"Sunucudaki sürüm";
                AppendMyExam(service, copy);
                svc.onGet("my_exams_detail", {test::XmlReply(datagen::MyExamsReply(service.MyExams))});
                FreeDatabase(service);
            }
            // Built before the click, while the label still comes from the own exam: the answer No
            // puts the service's copy in its place.
            const std::u16string question = FormatUiText(GetText("NoForm", "Message", 94), {ExamLabel(*exam)});
            // The first send may have asked questions too, so the test counts from here and
            // expects exactly one more.
            const std::size_t asked = dialogs.shown().size();
            dialogs.answer(false);
            own.SaveMyDatabaseBtn->click();
            ASSERT_EQ(dialogs.shown().size(), asked + 1);
            EXPECT_EQ(dialogs.shown().back().text.toStdU16String(), question);
            // Looked up again by its service id, since the pointer from before may no longer be
            // the exam in the list.
            Exam* sent = FindMyExamByGlobalId(Lists(), 901);
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ(sent->Info.str(), u"Sunucudaki sürüm");
            EXPECT_TRUE(Lists().DownloadedExams.empty());
            int posts = 0;
            // The comparison adds 1 for a POST and 0 for anything else, so the fetch of the
            // service's copy is left out: one post per send makes 2.
            for (const auto& r : svc.log()) posts += r.method == "POST";
            EXPECT_EQ(posts, 2);
            EXPECT_NE(svc.log().back().plainBody.find("Sunucudaki"), std::string::npos);

            TemplateFormVectors& forms = DownloadedForms();
            // The downloaded forms are shared by the whole program and outlive the window, so they
            // are emptied before they are filled and again before the pass ends.
            forms = {};
            forms.generic.push(160, 7, u"Zembrik 120 (indirilen)", u"f160.png", true);
            forms.generic.push(161, 8, u"Geçersiz", u"f161.png", false);
            forms.masks.push(2, u"Havremont 80", u"m.png", u"m_s.png", true);
            window.FillDownloadedFormSelects();
            // Two entries are the one at index 0 and the valid form 160 at index 1. Form 161 is
            // marked not valid and must not appear, or the count would be 3.
            EXPECT_EQ(window.OurFormSelect->count(), 2);
            EXPECT_EQ(window.OurFormSelect->itemText(1), QStringLiteral("Zembrik 120 (indirilen)"));
            EXPECT_EQ(window.HavremontFormSelect->count(), 2);
            window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("OurFormsTab")));
            // The picture shows the listed form chosen (a popup is a window of its own).
            window.OurFormSelect->setCurrentIndex(1);
            QCoreApplication::processEvents();
            Shot(window, "our_forms_reloaded_" + lang);
            forms = {};
            dialogs.answer(true); // the close question
            window.close();
        }
        // Must come before the end of the loop body, where the dialogs object is destroyed.
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
    }
}

} // namespace
} // namespace zembrik
