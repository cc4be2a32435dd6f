#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include "app/platform/qt_app.h"
#include "support/temp_dir.h"

#include "datagen/datagen.h"
#include "datagen/demo_topics.h"
#include "datagen/demo_user.h"
#include "model/settings_records.h"
#include "model/ui_text_tables.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "web/service_endpoint.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data";

std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoFolder, DatabaseIsWhatTheGeneratorWrites)
{
    test::TempWorkDir dir;
    ASSERT_EQ(datagen::WriteDatabase(dir.path() / "ZembrikData.xml", datagen::Options{datagen::Preset::Demo, 1}), "");
    EXPECT_EQ(ReadAll(dir.path() / "ZembrikData.xml"), ReadAll(kData / "db" / "ZembrikData.xml"))
        << "regenerate with: zembrik-datagen --preset demo --out data/db/ZembrikData.xml";
}

TEST(DemoFolder, TopicTreeIsWhatTheGeneratorWrites)
{
    test::TempWorkDir dir;
    ASSERT_EQ(datagen::WriteDemoTopics(dir.path() / "Topics.xml"), "");
    EXPECT_EQ(ReadAll(dir.path() / "Topics.xml"), ReadAll(kData / "db" / "Topics.xml"))
        << "regenerate with: zembrik-datagen --demo-topics data/db/Topics.xml";
}

TEST(DemoFolder, EndpointIsWhatTheGeneratorWritesAndNamesAReservedHost)
{
    test::TempWorkDir dir;
    ASSERT_EQ(datagen::WriteDemoInternetConnections(dir.path() / "InternetConnections.xml"), "");
    const auto shipped = kData / "db" / "InternetConnections.xml";
    EXPECT_EQ(ReadAll(dir.path() / "InternetConnections.xml"), ReadAll(shipped))
        << "regenerate with: zembrik-datagen --demo-internet data/db/InternetConnections.xml";
    ServiceEndpoint endpoint;
    ListRegistry lists;
    EXPECT_EQ(ReadInternetConnections(shipped, endpoint, lists), 0);
    EXPECT_EQ(lists.CurrentInternetSettings, nullptr);
    EXPECT_EQ(endpoint.ServiceHost.utf8(), datagen::kDemoServiceHost);
    EXPECT_TRUE(endpoint.ServiceHost.utf8().ends_with(".invalid"));
    EXPECT_EQ(endpoint.ServicePath.utf8(), "qb/zembrik");
}

// Saves a picture of the window when ZEMBRIK_SCREENSHOT_DIR names a folder.
void Grab(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Every shown text of a window, with its object name.
std::vector<std::pair<QString, QString>> ShownTexts(QWidget& w)
{
    std::vector<std::pair<QString, QString>> texts;
    for (QLabel* l : w.findChildren<QLabel*>())
        if (!l->isHidden() && l->pixmap().isNull()) texts.emplace_back(l->objectName(), l->text());
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (!b->isHidden() && !b->text().isNull() && b->objectName().endsWith(QStringLiteral("Btn")))
            texts.emplace_back(b->objectName(), b->text());
    return texts;
}

class DemoLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        UserSettings = UserSettingsRecord{};
        std::filesystem::copy(kData, dir.path(), std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        InstallTextTables(nullptr);
        UserSettings = UserSettingsRecord{};
    }
    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
};

TEST_F(DemoLogin, ShippedTextsFillBothWindowsAndTheDemoUserLogsInOffline)
{
    for (int lang = 0; lang < 2; ++lang) {
        const std::string code = lang == 0 ? "tr" : "en";
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        MainWin main(dir.path());
        form.setMainWin(&main);
        ASSERT_TRUE(form.FormShow());
        form.LangSelectChange(lang);
        form.show();
        for (const auto& [name, text] : ShownTexts(form))
            EXPECT_FALSE(text.isEmpty()) << code << " " << name.toStdString();
        Grab(form, "login_" + code);

        form.findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(QStringLiteral("demo"));
        form.findChild<QLineEdit*>(QStringLiteral("PassWord"))
            ->setText(QString::fromStdU16String(std::u16string(datagen::kDemoPassword)));
        form.LoginBtnClick();
        ASSERT_EQ(form.session().LoggedIn, 1) << code;
        ASSERT_TRUE(main.isVisible());
        EXPECT_EQ(form.session().CurrentUser.UserType, 8);
        for (int i = 0; i < main.tabs()->count(); ++i)
            EXPECT_NE(main.tabs()->tabText(i), main.tabs()->widget(i)->objectName()) << code << " tab " << i;
        EXPECT_FALSE(main.grid("StudentList1")->model().text(1, 0).isEmpty());
        Grab(main, "main_" + code);

        // The demo topic tree is on its tab, every button with its text.
        QWidget* topics = main.findChild<QWidget*>(QStringLiteral("TopicsTab"));
        main.tabs()->setCurrentWidget(topics);
        const auto* trees = topics->findChild<QComboBox*>(QStringLiteral("TopicTreeListCombo"));
        ASSERT_EQ(trees->count(), 1) << code;
        EXPECT_TRUE(trees->itemText(0).startsWith(QStringLiteral("Örnek Konu Ağacı ["))) << code;
        EXPECT_EQ(topics->findChild<QTreeWidget*>(QStringLiteral("TopicTreeView"))->topLevelItemCount(), 4);
        for (const QPushButton* b : topics->findChildren<QPushButton*>())
            EXPECT_FALSE(b->text().isEmpty()) << code << " " << b->objectName().toStdString();
        // Units open, so the picture shows their topic counts.
        topics->findChild<QSlider*>(QStringLiteral("TopicShowLevel"))->setValue(3);
        QCoreApplication::processEvents();
        Grab(main, "topics_" + code);
        main.databaseLoaded = false; // keep the copied file as shipped
        dialogs.answer(true);
        main.close();
        FreeDatabase(Lists());
        ClearUsers(Lists());
    }
}

} // namespace
} // namespace zembrik
