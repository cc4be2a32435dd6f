/*
 * Drives the topic tab's import, export and delete commands the way a user does: select a node,
 * trigger an action or click a button, then compare the tree view, the status texts and the
 * dialogs. Dialogs get their answers before each command, since the command asks for them while it
 * runs. Input files are written into a temporary folder, either as UTF-16 text or by the program's
 * own export. The whole set runs once for each of the two language files.
 */
#include "imports/topic_file_commands.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "app/platform/qt_app.h"
#include "support/temp_dir.h"

#include "imports/topic_tree_table.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/lookup_texts.h"
#include "model/settings_records.h"
#include "model/topic_tree_edits.h"
#include "model/topic_trees.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"
#include "topics/topics_tab.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <fstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Pending events run even when no folder is set, so a test takes the same path with and without
// pictures. The image is saved only when ZEMBRIK_SCREENSHOT_DIR is set.
void Grab(QWidget& w, const std::string& name)
{
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    QCoreApplication::processEvents();
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Writes UTF-16 LE with a byte-order mark, low byte first and independent of the machine's byte
// order. The last line gets a line end too.
void WriteUtf16(const fs::path& path, const std::vector<std::u16string>& lines)
{
    std::u16string all = u"\xFEFF";
    for (const std::u16string& l : lines) all.append(l).append(u"\r\n");
    std::ofstream f(path, std::ios::binary);
    for (char16_t c : all) {
        f.put(static_cast<char>(c & 0xFF));
        f.put(static_cast<char>(c >> 8));
    }
}

// Looks the title up at the time of the call, so it needs the language file that SetUp loads. A
// column header written with it matches what the import searches for in either language.
std::u16string Title(int n) { return GetText("NoForm", "ImportExcelColumns", n); }

// Lists the items in pre-order as "depth:text", with 0 for a root. Collapsed branches are
// included, so a test need not expand the view first.
QStringList Shown(QTreeWidget* view)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(view); *it != nullptr; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p != nullptr; p = p->parent()) ++depth;
        out << QStringLiteral("%1:%2").arg(depth).arg((*it)->text(0));
    }
    return out;
}

// Matches the start of the text, because the view may add a count: "Sayılar" finds "Sayılar (2)".
// The first hit in pre-order wins, and null comes back when there is none.
QTreeWidgetItem* ItemNamed(QTreeWidget* view, const QString& text)
{
    for (QTreeWidgetItemIterator it(view); *it != nullptr; ++it)
        if ((*it)->text(0).startsWith(text)) return *it;
    return nullptr;
}

// Each test gets a real TopicsTab on a bare page, with scripted dialogs, a recording file opener
// and a list that collects status texts. The test parameter is the language file name.
class TopicFileCommandsTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db" / GetParam()).ok);
        LoadLookupTexts();
        SetAppDialogs(&dialogs);
        SetAppFileOpener(&opener);
        UserSettings = UserSettingsRecord{};
        page.resize(760, 560);
        host.page = &page;
        host.lists = &lists;
        host.workFolder = dir.path();
        host.showStatus = [this](const QString& s) { status << s; };
        // The tab comes last, when the host's page, lists, folder and status callback are filled
        // in and the texts are loaded.
        tab = std::make_unique<TopicsTab>(host);
    }
    void TearDown() override
    {
        // The tab goes first, while the dialogs, the opener and the lists it works with still
        // exist. The rest is global state: the dialogs and opener pointers aim at members of this
        // fixture, so they are cleared before the next test builds new ones.
        tab.reset();
        SetAppDialogs(nullptr);
        SetAppFileOpener(nullptr);
        InstallTextTables(nullptr);
        ResetLookupTexts();
        ClearTopicTrees(lists);
        UserSettings = UserSettingsRecord{};
    }
    TopicTree* NewCurrentTree()
    {
        tab->NewTopicTreeBtnClick();
        return tab->CurrentTopicTree;
    }
    // Queues one file and one yes or no answer, enough for one import command, so it is called
    // again before each. The returned path is the form in which the status text shows it.
    QString Choose(const fs::path& p, bool yes = true)
    {
        QString path = QString::fromStdString(p.string());
        dialogs.chooseFile(path);
        dialogs.answer(yes);
        return path;
    }
    fs::path CourseList(const char* name, const std::u16string& secondGrade)
    {
        fs::path p = dir.path() / name;
        WriteUtf16(p, {u"x\t" + Title(24) + u"\t" + Title(12), u"x\t5\tMatematik", u"x\t5\tFen Bilimleri",
                       u"x\t" + secondGrade + u"\tTarih"});
        return p;
    }

    // Qt needs an application object before the first widget, so app is declared before page.
    // Members are destroyed in reverse order, which keeps it alive until the widgets are gone.
    test::QtApp app;
    test::TempWorkDir dir;
    QWidget page;
    ListRegistry lists;
    TopicsTabHost host;
    std::unique_ptr<TopicsTab> tab;
    ScriptedDialogs dialogs;
    RecordingFileOpener opener;
    QStringList status;
};

TEST_P(TopicFileCommandsTest, MenuItemsFollowTheSelectedLevel)
{
    TopicTree* tree = NewCurrentTree();
    Topic* grade = AddTopicGradeLevel(tree, 7, u"G");
    Topic* course = AddTopicChildNode(tree, grade, u"C");
    AddTopicChildNode(tree, course, u"T");
    tab->FillTopicTreeView(tree, true);
    struct Case {
        const char* select; // none for no selection
        bool courses, treeSel, topics, allGrade, oneCourse;
    };
    // With nothing selected, courses and whole trees can be loaded. A grade allows topics for all
    // its courses, a course allows topics for itself, and a topic allows none of these.
    // TopicMenuPopup is called after each selection, before the states are read.
    for (const Case& c : {Case{nullptr, true, true, false, false, false}, Case{"G", false, false, true, true, false},
                          Case{"C", false, false, true, false, true}, Case{"T", false, false, false, false, false}}) {
        tab->TopicTreeView->setCurrentItem(c.select == nullptr ? nullptr : ItemNamed(tab->TopicTreeView, c.select));
        tab->TopicMenuPopup();
        // A std::string must not be built from a null pointer, so the case without a selection
        // gets a word of its own.
        const std::string what = c.select == nullptr ? "none" : c.select;
        EXPECT_EQ(tab->LoadCourseInfoFromFile->menuAction()->isEnabled(), c.courses) << what;
        EXPECT_EQ(tab->LoadTopicTreeFromNativeExcelSel->isEnabled(), c.treeSel) << what;
        EXPECT_EQ(tab->LoadTopicFromFile->menuAction()->isEnabled(), c.topics) << what;
        EXPECT_EQ(tab->LoadTopicInfoFromExcelAllGrade->isEnabled(), c.allGrade) << what;
        EXPECT_EQ(tab->LoadTopicInfoFromExcel->isEnabled(), c.oneCourse) << what;
        EXPECT_EQ(tab->LoadTopicInfoFromText->isEnabled(), c.oneCourse) << what;
    }
}

// Courses, then topics under one course, then a delete: the views follow and
// each command ends with a status text.
TEST_P(TopicFileCommandsTest, CoursesTopicsAndADelete)
{
    NewCurrentTree();
    const QString courses = Choose(CourseList("dersler.txt", u"6"));
    tab->LoadCourseInfoFromText->trigger();
    EXPECT_EQ(status.back(), courses + toQString(GetText("NoForm", "Message", 47)));
    // The texts 5 and 6 are stored as grade codes 7 and 8. The file holds no grade names, so the
    // roots carry the lookup texts of those codes.
    const QString g7 = toQString(LookupGrade[7].view()), g8 = toQString(LookupGrade[8].view());
    EXPECT_EQ(Shown(tab->TopicTreeView),
              (QStringList{"0:" + g7, "1:Matematik", "1:Fen Bilimleri", "0:" + g8, "1:Tarih"}));

    const fs::path list = dir.path() / "konular.txt";
    // The type column decides the depth: title 19 makes a level-3 node and title 20 a level-4 node
    // under the last level-3 one. So both number topics go under Sayılar, and Geometri returns to
    // the course.
    WriteUtf16(list, {Title(13) + u"\t" + Title(14) + u"\t" + Title(15) + u"\t" + Title(16) + u"\t" + Title(17) +
                          u"\t" + Title(18),
                      u"1\t\t" + Title(19) + u"\t\tSayılar\t", u"2\t\t" + Title(20) + u"\t\tDoğal Sayılar\t",
                      u"3\t\t" + Title(20) + u"\t\tTam Sayılar\t", u"4\t\t" + Title(19) + u"\t\tGeometri\t"});
    tab->TopicTreeView->setCurrentItem(ItemNamed(tab->TopicTreeView, "Matematik"));
    const QString listPath = Choose(list);
    tab->LoadTopicInfoFromText->trigger();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().text.contains(listPath));
    EXPECT_TRUE(dialogs.shown().back().text.contains("Matematik"));
    EXPECT_EQ(status.back(), listPath + toQString(GetText("NoForm", "Message", 47)));
    EXPECT_EQ(Shown(tab->TopicTreeView),
              (QStringList{"0:" + g7, "1:Matematik", "2:Sayılar (2)", "3:Doğal Sayılar", "3:Tam Sayılar", "2:Geometri",
                           "1:Fen Bilimleri", "0:" + g8, "1:Tarih"}));

    tab->TopicTreeView->setCurrentItem(ItemNamed(tab->TopicTreeView, "Tam Sayılar"));
    // This answers the question the delete command asks. The selected leaf goes, and the count
    // shown behind its parent drops from 2 to 1.
    dialogs.answer(true);
    tab->DeleteAllTopicItems->trigger();
    EXPECT_EQ(Shown(tab->TopicTreeView), (QStringList{"0:" + g7, "1:Matematik", "2:Sayılar (1)", "3:Doğal Sayılar",
                                                      "2:Geometri", "1:Fen Bilimleri", "0:" + g8, "1:Tarih"}));
    tab->TopicTreeView->expandAll();
    ApplyFormTexts(*CurrentTextTables(), &page, "mainWin", TextApplyContext{}, false);
    // Character 9 of the parameter is the first letter after "Language_", t for Turkish, so the
    // two runs write pictures with different names.
    Grab(page, std::string("topics_after_imports_") + (GetParam()[9] == 't' ? "tr" : "en"));
}

TEST_P(TopicFileCommandsTest, ABadFileChangesNothingAndTheStatusSaysWhere)
{
    TopicTree* tree = NewCurrentTree();
    const QString path = Choose(CourseList("bozuk.txt", u"6a"));
    tab->LoadCourseInfoFromText->trigger();
    // The two good rows before the bad grade are dropped as well, so a failed import leaves no
    // half-filled tree. The status then gives the path, the line, the column title and the reason.
    EXPECT_EQ(tree->firstRoot, nullptr);
    const QString last = status.back();
    EXPECT_TRUE(last.startsWith(path + toQString(GetText("NoForm", "Message", 33)))) << last.toStdString();
    EXPECT_TRUE(last.contains("4")) << last.toStdString(); // the line
    EXPECT_TRUE(last.contains(toQString(Title(24)))) << last.toStdString();
    EXPECT_TRUE(last.contains(toQString(GetText("NoForm", "ImportDetails", 5)))) << last.toStdString();

    // Answering no reads nothing.
    Choose(CourseList("dersler.txt", u"6"), false);
    tab->LoadCourseInfoFromText->trigger();
    EXPECT_EQ(tree->firstRoot, nullptr);
}

TEST_P(TopicFileCommandsTest, TheSheetButtonMakesATreeOnlyForAGoodFile)
{
    const fs::path bad = dir.path() / "bozuk.xlsx";
    std::ofstream(bad) << "not a workbook";
    Choose(bad);
    tab->LoadTopicTreeExcelFileBtn->click();
    EXPECT_EQ(lists.TopicTrees.count, 0);
    EXPECT_EQ(tab->CurrentTopicTree, nullptr);

    // A table the export wrote.
    TopicTree* source = NewTopicTree();
    source->ItemName = u"Kaynak";
    Topic* g = AddTopicGradeLevel(source, 12, u"Lise 1");
    Topic* c = AddTopicChildNode(source, g, u"Fizik");
    Topic* u = AddTopicChildNode(source, c, u"Kuvvet");
    AddTopicChildNode(source, u, u"Newton");
    // The source tree is in no list, so the test frees it once the workbook is written. The zeroed
    // time goes into the file name, which makes the run independent of the clock.
    const TopicTreeExport written =
        WriteTopicTreeWorkbook(*source, LoadTopicTableTexts(), u"Ağaç", dir.path(), std::tm{});
    FreeTopicTree(source);
    ASSERT_TRUE(written.written) << written.error;
    Choose(written.path);
    tab->LoadTopicTreeExcelFileBtn->click();
    ASSERT_EQ(lists.TopicTrees.count, 1) << status.join("\n").toStdString();
    ASSERT_NE(tab->CurrentTopicTree, nullptr);
    const QStringList shown{"0:Lise 1", "1:Fizik", "2:Kuvvet (1)", "3:Newton"};
    EXPECT_EQ(Shown(tab->TopicTreeView), shown);

    // Loading it again replaces the tree, as the question said, every time.
    for (int again = 0; again < 2; ++again) {
        // A load that appended would show 8 and then 12 nodes here. Replacing keeps the 4 nodes
        // and the one tree in the list.
        Choose(written.path);
        tab->LoadTopicTreeExcelFileBtn->click();
        EXPECT_EQ(lists.TopicTrees.count, 1);
        EXPECT_EQ(CountTopicNodes(tab->CurrentTopicTree), 4);
        EXPECT_EQ(Shown(tab->TopicTreeView), shown);
    }
    Choose(written.path);
    tab->LoadTopicTreeFromNativeExcelSel->trigger();
    EXPECT_EQ(CountTopicNodes(tab->CurrentTopicTree), 4);
    EXPECT_EQ(status.back(),
              QString::fromStdString(written.path.string()) + toQString(GetText("NoForm", "Message", 47)));

    // A table without a row leaves the tree and says that nothing was found.
    TopicTree* none = NewTopicTree();
    const TopicTreeExport empty = WriteTopicTreeWorkbook(*none, LoadTopicTableTexts(), u"Boş", dir.path(), std::tm{});
    FreeTopicTree(none);
    ASSERT_TRUE(empty.written);
    Choose(empty.path);
    tab->LoadTopicTreeExcelFileBtn->click();
    EXPECT_EQ(Shown(tab->TopicTreeView), shown);
    EXPECT_EQ(status.back(),
              QString::fromStdString(empty.path.string()) + toQString(GetText("NoForm", "ImportDetails", 37)));
}

TEST_P(TopicFileCommandsTest, ExportWritesOpensOrSaysWhyNot)
{
    // The result codes seen here are 0 for no tree, 1 for a written workbook and 3 for a folder
    // that cannot be made. A file that was written but could not be opened still counts as 1.
    EXPECT_EQ(tab->fileCommands().ExportTopicTreeToNativeExcel(nullptr), 0);
    TopicTree* tree = NewCurrentTree();
    AddTopicChildNode(tree, AddTopicGradeLevel(tree, 7, u"G"), u"C");
    ASSERT_EQ(tab->fileCommands().ExportTopicTreeToNativeExcel(tree), 1);
    ASSERT_EQ(opener.opened.size(), 1U);
    const fs::path written = opener.opened[0].toLocalFile().toStdString();
    EXPECT_EQ(written.parent_path(), dir.path() / "log");
    EXPECT_TRUE(fs::exists(written));
    EXPECT_EQ(written.filename().string().rfind(Utf16ToUtf8(GetText("NoForm", "ExcelFileNames", 0)), 0), 0U);

    // A log folder that cannot be made: message 10 with the path, nothing opened.
    fs::remove_all(dir.path() / "log");
    // A plain file takes the folder's name, so creating the folder must fail. It is removed again
    // below, before the next export.
    std::ofstream(dir.path() / "log") << "a file";
    EXPECT_EQ(tab->fileCommands().ExportTopicTreeToNativeExcel(tree), 3);
    EXPECT_EQ(opener.opened.size(), 1U);
    EXPECT_TRUE(status.back().startsWith("'" + QString::fromStdString((dir.path() / "log").string())));
    EXPECT_TRUE(status.back().endsWith(toQString(GetText("NoForm", "Message", 10)) + "."))
        << status.back().toStdString();

    // No program for the file: message 67 and the path, in an information box.
    fs::remove(dir.path() / "log");
    opener.answer = false;
    EXPECT_EQ(tab->fileCommands().ExportTopicTreeToNativeExcel(tree), 1);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().information);
    EXPECT_TRUE(dialogs.shown().back().text.startsWith(toQString(GetText("NoForm", "Message", 67))));
    EXPECT_TRUE(dialogs.shown().back().text.endsWith(
        NativePath(fs::path(opener.opened.back().toLocalFile().toStdU16String()))));
}

// Expected messages are looked up with GetText, so the same checks hold in both languages.
INSTANTIATE_TEST_SUITE_P(BothLanguages, TopicFileCommandsTest, ::testing::Values("Language_tr.xml", "Language_en.xml"));

} // namespace
} // namespace zembrik
