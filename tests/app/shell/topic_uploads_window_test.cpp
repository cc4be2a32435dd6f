// The Topics tab's service buttons in the main window against the loopback
// service, in both shipped languages: choosing a shared tree enables its
// lock, and an acknowledged lock flips the tree, its caption and its list
// entry. Pictures go to ZEMBRIK_SCREENSHOT_DIR when it names a folder.

#include "shell/main_win.h"

#include "app/platform/qt_app.h"
#include "datagen/demo_topics.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"
#include "topics/topics_tab.h"
#include "web/service_endpoint.h"

#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zembrik {
namespace {

// Drives a real main window through choosing and locking a topic tree, once per language, with
// requests answered by a local service object and questions by scripted dialogs. The lists, the
// language texts, the service endpoint and the installed dialogs are global, so each pass sets
// them again. The order within a pass is fixed: the service reply and the dialog answer are
// queued, the button is clicked, and then the tree, the dialog text, the status bar, the combo and
// the request log are compared. The picture is taken last, once pending events have been handled.
void Shot(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

TEST(TopicUploadsWindow, ALockedTreeShowsItsNewStateInBothLanguages)
{
    test::QtApp app;
    for (const std::string lang : {"tr", "en"}) {
        SCOPED_TRACE(lang);
        test::TempWorkDir dir;
        test::LoopbackService svc;
        ScriptedDialogs dialogs;
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        // The expected texts further down come from GetText, so a failed load has to end the test
        // here instead of comparing captions that were not loaded.
        ASSERT_TRUE(
            LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / ("data/db/Language_" + lang + ".xml")).ok);
        std::filesystem::create_directories(dir.path() / "log");
        ServiceEndpoint& e = CurrentServiceEndpoint();
        e.ServiceHost.setUtf8(svc.host());
        e.ServicePath = u"qb/zembrik";
        e.Scheme = "http";
        {
            // The inner block destroys the window while the dialogs are still installed and the
            // lists still filled; both are taken away after it.
            MainWin window(dir.path());
            User user{};
            user.UserID = 42;
            user.SessionID = u"s3cr3t";
            user.UserType = 3;
            window.loggedInUser = &user;
            window.databaseLoaded = true;
            window.FillListsAfterLogin(user, nullptr);
            TopicTree* local = NewTopicTree();
            local->ItemID = 3;
            local->ItemName = u"Yerel ağaç";
            // Appended before the demo tree, so this one takes combo index 0 and the demo tree
            // index 1. Only the demo tree is given a GlobalID here.
            AppendTopicTree(Lists(), local);
            TopicTree* tree = datagen::AddDemoTopicTree(Lists());
            tree->GlobalID = 812;
            window.ApplyTexts();
            window.resize(1180, 760);
            window.show();
            window.tabs()->setCurrentWidget(window.tabs()->findChild<QWidget*>(QStringLiteral("TopicsTab")));
            TopicsTab& topics = window.topicsTab();
            topics.CurrentTopicTree = local;
            topics.RefreshTopicTreeList();
            // A tree the service does not know cannot be locked there.
            topics.TopicTreeListComboChange(0);
            EXPECT_FALSE(topics.LockTopicTreeFromInternetBtn->isEnabled());
            EXPECT_TRUE(topics.SendTopicTreeToInternet->isEnabled());
            // Choosing the shared tree enables both service buttons.
            topics.TopicTreeListComboChange(1);
            ASSERT_EQ(topics.CurrentTopicTree, tree);
            // Asserted, not just expected: click() does nothing on a disabled button, and the
            // later checks would then fail for a misleading reason.
            ASSERT_TRUE(topics.LockTopicTreeFromInternetBtn->isEnabled());
            EXPECT_TRUE(topics.DeleteTopicTreeFromInternetBtn->isEnabled());
            const QString lockCaption = topics.LockTopicTreeFromInternetBtn->text();

            // Queued before the click, because the checks follow click() directly, with no event
            // processing of their own in between.
            svc.onPost("TopicTreeData", {test::XmlReply("<ZembrikTopicResult><SessionID>x</SessionID><Result>1</Result>"
                                                        "</ZembrikTopicResult>")});
            dialogs.answer(true);
            topics.LockTopicTreeFromInternetBtn->click();
            EXPECT_EQ(tree->Locked, 1);
            EXPECT_EQ(tree->GlobalID, 812);
            ASSERT_FALSE(dialogs.shown().empty());
            EXPECT_EQ(dialogs.shown().back().text.toStdU16String(),
                      FormatUiText(GetText("NoForm", "Message", 119), {tree->ItemName.str()}));
            EXPECT_EQ(window.statusBar1()->currentMessage().toStdU16String(),
                      FormatUiText(GetText("NoForm", "Message", 85), {tree->ItemName.str()}));
            EXPECT_TRUE(topics.LockTopicTreeFromInternetBtn->isEnabled());
            EXPECT_NE(topics.LockTopicTreeFromInternetBtn->text(), lockCaption);
            // With Locked at 1 the button shows caption 1 of its texts; the comparison above also
            // proves that this differs from the caption before the click.
            EXPECT_EQ(topics.LockTopicTreeFromInternetBtn->text(),
                      toQString(GetText("mainWin", "LockTopicTreeFromInternetBtn", 1)));
            EXPECT_EQ(topics.TopicTreeListCombo->currentIndex(), 1);
            int posts = 0;
            // A comparison adds 0 or 1, so requests with other methods in the log do not count.
            for (const auto& r : svc.log()) posts += r.method == "POST";
            EXPECT_EQ(posts, 1);
            // The request already carries the new state, 1, and not the one the tree had before
            // the click.
            EXPECT_NE(svc.log().back().plainBody.find("<Locked>1</Locked>"), std::string::npos);
            QCoreApplication::processEvents();
            Shot(window, "topics_locked_" + lang);
            dialogs.answer(true); // the close question
            window.close();
        }
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
    }
}

} // namespace
} // namespace zembrik
