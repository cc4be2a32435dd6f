/*
 * Checks the about window from its settings to the screen: addresses are read from an XML file
 * with built-in defaults behind them, product facts are joined to labels from the language table,
 * and links hand their address to the file opener. The later tests open the window through the
 * main window's menu and fill it, the menus and the release window from the language files in the
 * source tree. The file opener, the dialogs and the text tables are shared by the whole process,
 * so the tests that install them take them out again.
 */
#include "shell/about_dialog.h"
#include "shell/main_win.h"
#include "shell/release_dialog.h"

#include "app/platform/qt_app.h"
#include "shell_test_support.h"
#include "support/temp_dir.h"

#include "model/language_file.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// Every case compares all four addresses, because a bad or absent entry falls back to its own
// default without touching the others.
TEST(AboutAddresses, ComeFromTheSettingFileAndOnlyWebAddressesAreTaken)
{
    test::TempWorkDir dir;
    const AboutAddresses defaults = DefaultAboutAddresses();
    const auto file = dir.path() / "AboutLinks.xml";
    struct Case {
        const char* what;
        std::string text;
        AboutAddresses expected;
    } cases[] = {
        {"no file", "", defaults},
        {"another root", "<Links><ProductSite>https://a.example/</ProductSite></Links>", defaults},
        {"all four",
         "<AboutLinks><ProductSite> https://a.example/ </ProductSite><MakerSite>http://b.example</MakerSite>"
         "<UserManual>https://b.example/m.rar</UserManual><RemoteSupport>https://c.example/r</RemoteSupport>"
         "</AboutLinks>",
         {"https://a.example/", "http://b.example", "https://b.example/m.rar", "https://c.example/r"}},
        {"not web addresses",
         "<AboutLinks><ProductSite>file:///etc/passwd</ProductSite><MakerSite>javascript:x</MakerSite>"
         "<UserManual>https://b.example/a b</UserManual><RemoteSupport>https://</RemoteSupport></AboutLinks>",
         defaults},
        {"one of them",
         "<AboutLinks><RemoteSupport>HTTPS://c.example/</RemoteSupport></AboutLinks>",
         {defaults.ProductSite, defaults.MakerSite, defaults.UserManual, "HTTPS://c.example/"}},
    };
    for (const Case& c : cases) {
        // Removes the previous case's file, so that a case without text really runs with none;
        // removing a file that is not there is no error.
        std::filesystem::remove(file);
        if (!c.text.empty()) test::WriteText(file, c.text);
        const AboutAddresses a = ReadAboutAddresses(file);
        EXPECT_EQ(a.ProductSite, c.expected.ProductSite) << c.what;
        EXPECT_EQ(a.MakerSite, c.expected.MakerSite) << c.what;
        EXPECT_EQ(a.UserManual, c.expected.UserManual) << c.what;
        EXPECT_EQ(a.RemoteSupport, c.expected.RemoteSupport) << c.what;
    }
    // The defaults have to be https addresses themselves. rfind with position 0 can match at the
    // very start alone, so it works as a prefix test.
    for (const std::string* a :
         {&defaults.ProductSite, &defaults.MakerSite, &defaults.UserManual, &defaults.RemoteSupport})
        EXPECT_EQ(a->rfind("https://", 0), 0u) << *a;
}

TEST(AboutAddresses, SpecsLinesNameEachPartAfterItsLabel)
{
    test::TempWorkDir dir;
    // The four captions are matched to the four facts by position: P goes with the program, E with
    // the engine, T with the toolkit and S with the system.
    test::WriteText(dir.path() / "Language_tr.xml",
                    "<Zembrik><Language><Form><Name>AboutForm</Name><Object><Name>SpecsItems</Name>"
                    "<Caption>P</Caption><Caption>E</Caption><Caption>T</Caption><Caption>S</Caption>"
                    "</Object></Form></Language></Zembrik>");
    ASSERT_TRUE(LoadLanguageFile(dir.path() / "Language_tr.xml"));
    const auto lines = ProductSpecsLines({"Zembrik 1", "eng 2", "Qt 6", "Linux"});
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"P: Zembrik 1", u"E: eng 2", u"T: Qt 6", u"S: Linux"}));
    // Takes the one-letter captions out again, so that they do not stay for the tests that follow.
    InstallTextTables(nullptr);
    const ProductFacts facts = CurrentProductFacts();
    EXPECT_NE(facts.program.find("4.9.2.6"), std::string::npos);
    EXPECT_EQ(facts.engine.rfind("libZembrikWebEngine ", 0), 0u);
    // qVersion() is the version of the Qt library loaded at run time, so the text has to name that
    // one and not just the version compiled against.
    EXPECT_NE(facts.toolkit.find(qVersion()), std::string::npos);
    EXPECT_FALSE(facts.system.empty());
}

// Puts a recording opener and scripted dialogs in place of the real ones, so a click on a link is
// noted in opener.opened instead of starting a browser.
class AboutFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFileOpener(&opener);
        SetAppDialogs(&dialogs);
    }
    // The globals point at members of this fixture, so they must be cleared before those members
    // are destroyed.
    void TearDown() override
    {
        SetAppFileOpener(nullptr);
        SetAppDialogs(nullptr);
    }
    // Declared first, so it is built before the other members and destroyed after them.
    test::QtApp app;
    test::TempWorkDir dir;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
};

TEST_F(AboutFormTest, EachLinkOpensItsAddressByMouseOrKeyboard)
{
    const AboutAddresses a{"https://a.example/", "https://b.example/", "https://b.example/downloads/m.rar",
                           "https://c.example/r"};
    AboutForm form(a);
    form.show();
    struct Case {
        const char* label;
        const char* opens;
        QString caption;
    } cases[] = {
        {"Label1", "https://a.example/", QStringLiteral("a.example")},
        {"Label2", "https://b.example/", QStringLiteral("b.example")},
        {"Label3", "https://b.example/downloads/m.rar", QStringLiteral("Kullanım Kılavuzu")},
        {"Label4", "https://c.example/r", QStringLiteral("c.example/r")},
    };
    for (const Case& c : cases) {
        auto* link = form.findChild<LinkLabel*>(QLatin1String(c.label));
        ASSERT_NE(link, nullptr) << c.label;
        EXPECT_EQ(link->text(), c.caption);
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        // Starts each link from zero, so the count below belongs to this link alone.
        opener.opened.clear();
        // The release is placed inside the label, at its middle, with the matching global
        // position.
        const QPointF centre(link->width() / 2.0, link->height() / 2.0);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, link->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the opener has its record without an
        // event loop running.
        QApplication::sendEvent(link, &release);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(link, &enter);
        // Exactly one opening for the mouse and one for the key. It must stop on any other count,
        // since both entries are read next.
        ASSERT_EQ(opener.opened.size(), 2u) << c.label;
        EXPECT_EQ(opener.opened[0], QUrl(QString::fromLatin1(c.opens)));
        EXPECT_EQ(opener.opened[1], opener.opened[0]);
    }
    // Three line breaks make four lines, one for each product fact.
    EXPECT_EQ(form.findChild<QPlainTextEdit*>(QStringLiteral("ProductSpecsMemo"))->toPlainText().count(u'\n'), 3);
    auto* ok = form.findChild<QPushButton*>(QStringLiteral("OKButton"));
    // As the default button it also answers the Enter key when no other button has the focus.
    EXPECT_TRUE(ok->isDefault());
    ok->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AboutFormTest, TheMenuItemShowsTheWindowWithoutBlockingAndTheSettingDecidesTheLinks)
{
    // Written before the main window is built, so the setting is there whenever the window reads
    // it. The main window looks in the db folder under its work folder.
    test::WriteText(dir.path() / "db" / "AboutLinks.xml",
                    "<AboutLinks><ProductSite>https://site.example/</ProductSite></AboutLinks>");
    MainWin w(dir.path());
    // If the window ran as a blocking dialog, trigger() would not return and the checks below
    // would not be reached.
    w.findChild<QAction*>(QStringLiteral("AboutProg"))->trigger();
    ASSERT_NE(w.aboutForm(), nullptr);
    EXPECT_TRUE(w.aboutForm()->isVisible());
    EXPECT_FALSE(w.aboutForm()->isModal());
    EXPECT_EQ(w.aboutForm()->addresses().ProductSite, "https://site.example/");
    // Calls the link's handler directly, to show that the address from the setting, not the
    // default, reaches the opener.
    w.aboutForm()->Label1Click();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl(QStringLiteral("https://site.example/")));
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// Points into the source tree, so these tests check the language files as they stand there, not
// copies made for a test.
const std::filesystem::path kShippedDb = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db";

// Saves a picture when ZEMBRIK_SCREENSHOT_DIR names a folder.
void Grab(QWidget& w, const std::string& name)
{
    // With the variable unset nothing is saved. The folder has to exist already, because saving
    // does not create it, and a failed save goes unnoticed.
    if (const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR"))
        w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// The name is looked up on the menu's action, not on the menu itself. Gives null when no menu
// matches, so callers must check.
QMenu* MenuNamed(QWidget& w, const char* name)
{
    for (QMenu* m : w.findChildren<QMenu*>())
        if (m->menuAction()->objectName() == QLatin1String(name)) return m;
    return nullptr;
}

TEST_F(AboutFormTest, ShippedTextsFillTheAboutAndReleaseWindowsAndTheMenusInBothLanguages)
{
    for (const char* code : {"tr", "en"}) {
        // Loaded before any window is built, so that the windows find the texts of this language.
        // The test stops if the file cannot be read.
        ASSERT_TRUE(LoadLanguageFile(kShippedDb / ("Language_" + std::string(code) + ".xml")));
        MainWin w(dir.path());
        w.ApplyTexts();
        w.show();
        for (const char* menuName : {"ProgMenu", "DatabaseMenu"}) {
            QMenu* menu = MenuNamed(w, menuName);
            ASSERT_NE(menu, nullptr) << menuName;
            for (QAction* a : menu->actions()) {
                // Separators carry no text by nature and would fail the check.
                if (a->isSeparator()) continue;
                EXPECT_FALSE(a->text().isEmpty()) << code << ' ' << a->objectName().toStdString();
            }
            // popup() returns at once, unlike exec(), so the open menu can be grabbed and hidden
            // again.
            menu->popup(w.mapToGlobal(QPoint(0, 0)));
            Grab(*menu, std::string("menu_") + menuName + "_" + code);
            menu->hide();
        }
        AboutForm* about = w.aboutForm();
        about->show();
        for (QLabel* l : about->findChildren<QLabel*>()) {
            // Labels that show a picture have no text to check.
            if (!l->pixmap().isNull()) continue;
            EXPECT_FALSE(l->text().isEmpty()) << code << ' ' << l->objectName().toStdString();
        }
        Grab(*about, std::string("about_") + code);

        // Critical stays 1 in both rounds, so Definite alone makes the difference: 0 gives the
        // "critical" window and 1 the "mandatory" one.
        for (int definite : {0, 1}) {
            ReleaseDialogContext context;
            context.WorkDir = dir.path();
            NewReleaseForm release(std::move(context), nullptr);
            // Both flags are set before show(), so the window has them by the time it appears.
            release.Definite = definite;
            release.Critical = 1;
            release.show();
            // Covers every button of the window, so a caption lacking in one language is reported
            // with the language code and the button's name.
            for (QAbstractButton* b : release.findChildren<QAbstractButton*>())
                EXPECT_FALSE(b->text().isEmpty()) << code << ' ' << b->objectName().toStdString();
            const QString memo = release.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
            // Counts line breaks, so the mandatory text needs at least two lines and the other one
            // at least eight.
            EXPECT_GE(memo.count(u'\n'), definite ? 1 : 7) << code;
            Grab(release, std::string("release_") + (definite ? "mandatory_" : "critical_") + code);
        }
        // Drops this language before the next one is loaded, and after the last round leaves no
        // table behind for other tests.
        InstallTextTables(nullptr);
    }
}

} // namespace
} // namespace zembrik
