/*
 * Exercises the stores that read generic templates, masks and text changes from XML, and the
 * switching of a template's layout into the list of answer key layouts. Input files are built from
 * small string helpers, loaded, and then checked through the linked records. Layouts have to be
 * loaded before templates, because a template's markup is converted onto the cells of base layout
 * 70. A switch renumbers that base to 1000 and links the template's own layout in as 70, so one
 * layout sits in a list that does not own it. The switching tests therefore watch list order,
 * ownership and what a reload leaves linked. A table of malformed files at the end separates a
 * load that fails from one that only drops records.
 */
#include "analysis/generic_templates.h"
#include "analysis/layout_store.h"
#include "analysis/masks_changes.h"
#include "engine/support/allocation_count.h"
#include "engine/support/captured_log.h"
#include "engine/support/tmt_builder.h"
#include "support/quiet_stderr.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zembrik::engine;
using zembrik::test::baseGenericLayout;
using zembrik::test::QuietStderr;
using zembrik::test::TempWorkDir;
using zembrik::test::TmtBytes;
using zembrik::test::TmtLayout;
using zembrik::test::writeText;

namespace {

// Puts the records two elements deep. The depth matters: the malformed cases at the end show that
// records one level higher or lower are not picked up.
std::string templatesFile(const std::string& templates)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GenericTemplatesDB><GenericTemplates>" + templates +
           "</GenericTemplates></GenericTemplatesDB>\n";
}

// Builds one template record by plain concatenation, with nothing escaped, so `xml` becomes real
// child elements of TEMPLATE_XML. `maxQuestions` is a complete element rather than a number, and
// leaving it empty leaves the element out of the record altogether.
std::string genericTemplate(int tid, int templateId, int instanceId, const std::string& name, const std::string& xml,
                            const std::string& maxQuestions = "")
{
    return "<GenericTemplate><TID>" + std::to_string(tid) + "</TID><INSTANCE_ID>" + std::to_string(instanceId) +
           "</INSTANCE_ID><TEMPLATE_ID>" + std::to_string(templateId) + "</TEMPLATE_ID>" + maxQuestions +
           "<TEMPLATE_NAME>" + name + "</TEMPLATE_NAME><TEMPLATE_FILE_NAME>t.jpg</TEMPLATE_FILE_NAME><TEMPLATE_XML>" +
           xml + "</TEMPLATE_XML></GenericTemplate>";
}

// Collects the numbers in list order by following `next` from `first`, so comparing the result
// checks both which layouts are linked and where. The `prev` links are not covered by this.
std::vector<int> keyNumbers(const AnswerKeyDB& db)
{
    std::vector<int> out;
    for (const answer_key* k = db.first; k; k = k->next) out.push_back(k->keyNumber);
    return out;
}

// Layouts 68, 70 (base, 4 x 6 cells) and 60, as the template file holds them.
void writeBuiltIns()
{
    // The base goes between two other layouts so that a switch which moved it, or lost the layout
    // after it, would show in the order of the numbers.
    TmtLayout a;
    a.keyNumber = 68;
    TmtLayout c;
    c.keyNumber = 60;
    TmtBytes().layout(a).layout(baseGenericLayout(4, 6)).layout(c).write("templates");
}

// ASSERT_TRUE needs a function returning void, and a failure returns from this helper only: the
// calling test records the failure but still runs on.
void loadBuiltIns(AnswerKeyDB& layouts)
{
    writeBuiltIns();
    ASSERT_TRUE(layouts.loadTemplateFile("templates"));
}

// Markup for the 4 x 6 base grid. It holds six items in four modes, a child that is no choice
// (NOTE), a choice on cell (9, 9) outside the grid, a two-byte letter, an attached mode, one label
// and one crop. The first test checks its numbers one by one and the switching tests rely on the
// count of six, so a change here has to be carried into both.
const char* kMarkup =
    "<MODE name=\"Sorular\" id=\"1\">"
    "<ITEM id=\"1\"><CHOICE x=\"1\" y=\"1\">A</CHOICE><CHOICE x=\"2\" y=\"1\">B</CHOICE></ITEM>"
    "<ITEM id=\"2\"><CHOICE x=\"1\" y=\"2\">7</CHOICE><NOTE/><CHOICE x=\"9\" y=\"9\">C</CHOICE></ITEM>"
    "</MODE>"
    "<MODE id=\"8\"><ITEM id=\"1\"><CHOICE x=\"3\" y=\"3\">\xC5\x9E</CHOICE></ITEM></MODE>"
    "<MODE id=\"2\"><ITEM id=\"1\"><CHOICE x=\"4\" y=\"4\">0</CHOICE></ITEM></MODE>"
    "<MODE id=\"16\" attached_mode=\"1\" attached_item=\"4\"><ITEM id=\"1\"><CHOICE x=\"1\" y=\"5\">A</CHOICE></ITEM>"
    "<ITEM id=\"2\"/></MODE>"
    "<LABEL id=\"7\"><x>10</x><y>20</y><w>300</w><h>40</h><fs>12</fs><fc>255</fc></LABEL>"
    "<CROP qid=\"3\"><x1>1.5</x1><y1>2</y1><x2>4.25</x2><y2>6</y2></CROP>";

} // namespace

TEST(GenericTemplates, ConvertsMarkupOntoTheBaseLayoutCells)
{
    TempWorkDir dir;
    AnswerKeyDB layouts;
    loadBuiltIns(layouts);
    writeText("db/GenericTemplatesData.xml",
              templatesFile(genericTemplate(5, 52, 900, "Deneme S\xC4\xB1nav\xC4\xB1", kMarkup,
                                            "<TEMPLATE_MAX_QUESTIONS>40</TEMPLATE_MAX_QUESTIONS>")));
    GenericTemplateDB templates;
    ASSERT_TRUE(templates.load("db/GenericTemplatesData.xml", layouts));
    ASSERT_EQ(templates.count, 1);
    // Lookup goes by template id and then instance id, here 52 and 900. The TID of 5 is a separate
    // number and takes no part in it.
    const generic_template* t = templates.find(52, 900);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tid, 5);
    EXPECT_STREQ(t->name, "Deneme S\xC4\xB1nav\xC4\xB1");
    const answer_key* key = t->key;
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->keyNumber, 70);
    EXPECT_EQ(key->maxQuestions, 40);
    // Two items in mode 1, one each in modes 8 and 2, and two in mode 16, where the second counts
    // although it has no choices.
    EXPECT_EQ(key->itemCount, 6);
    EXPECT_EQ(key->labelCount, 1);
    EXPECT_EQ(key->cropCount, 1);
    EXPECT_EQ(key->questionCount, 3); // two mode-1 items and the attached mode-16 item 1
    EXPECT_EQ(key->numberCount, 1);
    EXPECT_EQ(keyNumbers(layouts), (std::vector<int>{68, 70, 60})); // not added to the layouts

    const answer_key_choice* b = AnswerKeyDB::findChoiceAtCell(key, 2, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->type, 3);
    EXPECT_EQ(b->valueCode, 2);
    // Grid cells count from 1 and centres are fractions of the page grid: column 2 of 4 has its
    // centre at (2 - 0.5) / 4 = 0.375, and row 1 of 6 at (1 - 0.5) / 6.
    EXPECT_DOUBLE_EQ(b->centreX, 1.5 / 4);
    EXPECT_DOUBLE_EQ(b->centreY, 0.5 / 6);

    const answer_key_item* q2 = AnswerKeyDB::findItem(key, 1, 2);
    // Only CHOICE children are choices: the NOTE adds nothing, least of all a
    // choice on cell (0, 0).
    ASSERT_EQ(q2->choiceCount, 2);
    EXPECT_EQ(q2->firstChoice->valueCode, 13);
    EXPECT_EQ(q2->firstChoice->next, q2->lastChoice);
    EXPECT_EQ(AnswerKeyDB::findChoiceAtCell(key, 0, 0), nullptr);
    // Cell (9, 9) does not exist in a 4 x 6 base. The choice is still kept, with its grid position
    // and label, but it gets nothing from the base: type, value code and width stay 0.
    const answer_key_choice* offGrid = q2->lastChoice;
    EXPECT_EQ(offGrid->gridX, 9);
    EXPECT_EQ(offGrid->type, 0);
    EXPECT_EQ(offGrid->valueCode, 0);
    EXPECT_DOUBLE_EQ(offGrid->width, 0.0);
    EXPECT_STREQ(offGrid->label, "C");

    const answer_key_choice* letter = AnswerKeyDB::findChoiceAtCell(key, 3, 3);
    EXPECT_EQ(letter->type, 14);
    EXPECT_EQ(letter->valueCode, 53);
    EXPECT_EQ(AnswerKeyDB::findChoiceAtCell(key, 4, 4)->type, 5);
    // Cell (1, 5) lies on the grid, yet this choice has type 0 and value code 0 where the "A" of
    // an ordinary mode gets codes. What it carries instead is the item number from the MODE's
    // attached_item.
    const answer_key_choice* auc = AnswerKeyDB::findChoiceAtCell(key, 1, 5);
    EXPECT_EQ(auc->type, 0);
    EXPECT_EQ(auc->valueCode, 0);
    EXPECT_EQ(auc->attachedItem, 4);

    const template_label_info* label = AnswerKeyDB::findLabel(key, LABEL_TYPE_STUDENT_NAME);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->w, 300);
    EXPECT_EQ(label->fc, 255);
    const crop_info* crop = AnswerKeyDB::findCrop(key, 3);
    ASSERT_NE(crop, nullptr);
    EXPECT_DOUBLE_EQ(crop->x1, 1.5);
    EXPECT_DOUBLE_EQ(crop->x2, 4.25);
}

TEST(GenericTemplates, DropsTemplatesWithoutIdAndKeepsEachTemplatesOwnMaxQuestions)
{
    TempWorkDir dir;
    AnswerKeyDB layouts;
    loadBuiltIns(layouts);
    // Written by hand because the helper puts the maximum before the markup, and here it has to
    // follow it. The record also has no INSTANCE_ID, and is found below as instance 0.
    const std::string late = "<GenericTemplate><TID>3</TID><TEMPLATE_ID>51</TEMPLATE_ID><TEMPLATE_XML/>"
                             "<TEMPLATE_MAX_QUESTIONS>90</TEMPLATE_MAX_QUESTIONS></GenericTemplate>";
    writeText(
        "db/GenericTemplatesData.xml",
        templatesFile(genericTemplate(0, 50, 0, "dropped", "", "<TEMPLATE_MAX_QUESTIONS>20</TEMPLATE_MAX_QUESTIONS>") +
                      late + genericTemplate(1, 53, 0, "kept", "")));
    GenericTemplateDB templates;
    ASSERT_TRUE(templates.load("db/GenericTemplatesData.xml", layouts));
    ASSERT_EQ(templates.count, 2);
    // The record was dropped for its TID of 0, although its template id of 50 is a good one.
    EXPECT_EQ(templates.find(50, 0), nullptr);
    // A template's maximum is its own, before or after its markup, and one
    // without any has none: nothing leaks from the template before it.
    EXPECT_EQ(templates.find(51, 0)->key->maxQuestions, 90);
    // This template follows the one with 90, and the dropped one with 20 came earlier still.
    // Either number showing up here would mean a value carried over between records.
    EXPECT_EQ(templates.find(53, 0)->key->maxQuestions, 0);
}

TEST(GenericTemplates, DropsTheItemsOfAnUnknownMode)
{
    TempWorkDir dir;
    AnswerKeyDB layouts;
    loadBuiltIns(layouts);
    // The two unknown modes come before the known one, so the test also shows that skipping a mode
    // does not swallow the items of the next: only item 3 is left.
    writeText("db/GenericTemplatesData.xml",
              templatesFile(
                  genericTemplate(1, 50, 0, "t",
                                  "<MODE id=\"-1\"><ITEM id=\"1\"><CHOICE x=\"1\" y=\"1\">A</CHOICE></ITEM></MODE>"
                                  "<MODE id=\"99\"><ITEM id=\"2\"/></MODE>"
                                  "<MODE id=\"1\"><ITEM id=\"3\"><CHOICE x=\"2\" y=\"1\">B</CHOICE></ITEM></MODE>")));
    GenericTemplateDB templates;
    ASSERT_TRUE(templates.load("db/GenericTemplatesData.xml", layouts));
    const answer_key* key = templates.find(50, 0)->key;
    ASSERT_EQ(key->itemCount, 1);
    EXPECT_EQ(key->firstItem->number, 3);
    EXPECT_EQ(key->firstItem->mode, KEY_MODE_QUESTION);
}

TEST(GenericTemplates, DropsLabelsOfAnUnknownKind)
{
    TempWorkDir dir;
    AnswerKeyDB layouts;
    loadBuiltIns(layouts);
    const auto label = [](const char* id) { return "<LABEL id=\"" + std::string(id) + "\"><x>1</x></LABEL>"; };
    // The ids lie around both ends of the accepted range: -7 and 10 are dropped, while 9 and 0 are
    // kept, in the order of the file. A label of kind 0 is still a label.
    writeText("db/GenericTemplatesData.xml",
              templatesFile(genericTemplate(1, 50, 0, "t", label("-7") + label("10") + label("9") + label("0"))));
    GenericTemplateDB templates;
    ASSERT_TRUE(templates.load("db/GenericTemplatesData.xml", layouts));
    const answer_key* key = templates.find(50, 0)->key;
    ASSERT_EQ(key->labelCount, 2);
    EXPECT_EQ(key->firstLabel->type, LABEL_TYPE_SECTION_NAME);
    EXPECT_EQ(key->firstLabel->next->type, LABEL_TYPE_NONE);
}

TEST(GenericTemplates, LongNameAndLabelAreCutToTheirFields)
{
    TempWorkDir dir;
    AnswerKeyDB layouts;
    loadBuiltIns(layouts);
    const std::string longName(300, 'x');
    writeText("db/GenericTemplatesData.xml",
              templatesFile(genericTemplate(1, 50, 0, longName,
                                            "<MODE id=\"1\"><ITEM id=\"1\"><CHOICE x=\"1\" y=\"1\">ABCDEFGHIJK</CHOICE>"
                                            "</ITEM></MODE>")));
    GenericTemplateDB templates;
    templates.load("db/GenericTemplatesData.xml", layouts);
    ASSERT_EQ(templates.count, 1);
    // Comparing whole strings checks the length as well: 300 letters are cut to 127, and the
    // 11-letter choice label below is cut to 7.
    EXPECT_EQ(std::string(templates.first->name), std::string(127, 'x'));
    EXPECT_STREQ(templates.first->key->firstItem->firstChoice->label, "ABCDEFG");
}

// A store with the built-in layouts and two templates, loaded in that order because the templates
// are converted onto the layouts. Template 7 exists only as instance 0 and template 8 only as
// instance 4, which lets the tests tell an exact match from a fallback. A fatal failure in SetUp
// keeps the test body from running.
class TemplateSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeBuiltIns();
        ASSERT_TRUE(store.loadTemplateFile("templates"));
        writeText("db/GenericTemplatesData.xml", templatesFile(genericTemplate(1, 7, 0, "seven", kMarkup) +
                                                               genericTemplate(2, 8, 4, "eight", kMarkup)));
        ASSERT_TRUE(store.loadGenericTemplates("db/GenericTemplatesData.xml"));
    }

    // Members are built in this order and destroyed in reverse. The store goes before the
    // directory, and the two references can be bound only once the store they point into exists.
    TempWorkDir dir;
    LayoutStore store;
    AnswerKeyDB& layouts = store.answerKeys();
    const GenericTemplateDB& templates = store.genericTemplates();
};

TEST_F(TemplateSwitch, FallsBackToInstanceZeroAndKeepsLaterLayouts)
{
    // Fetched before any switch, because afterwards a search for 70 finds the template's layout
    // and this one answers to 1000.
    answer_key* base = layouts.findKey(70);
    EXPECT_FALSE(store.switchTemplate(9, 0));
    EXPECT_EQ(keyNumbers(layouts), (std::vector<int>{68, 70, 60}));

    // Template 7 has no instance 3, so its instance 0 is used. The current instance still reads 3,
    // the one asked for and not the one found.
    ASSERT_TRUE(store.switchTemplate(7, 3));
    EXPECT_EQ(templates.getCurrentTemplateId(), 7);
    EXPECT_EQ(templates.getCurrentInstanceId(), 3);
    // The pointers are equal: the template's own layout is linked into the list, not a copy of it.
    // That is why the lists have to agree on who frees it.
    EXPECT_EQ(layouts.findKey(70), templates.find(7, 0)->key);
    EXPECT_EQ(layouts.findKey(1000), base);
    EXPECT_EQ(keyNumbers(layouts), (std::vector<int>{68, 1000, 70, 60}));
    EXPECT_EQ(layouts.count, 4);
    EXPECT_EQ(layouts.last->keyNumber, 60);
}

TEST_F(TemplateSwitch, SwitchingAgainLeavesOneTemplateLayoutBehindTheBase)
{
    ASSERT_TRUE(store.switchTemplate(7, 0));
    // Template 7's layout has to leave the list before template 8's goes in. Otherwise two layouts
    // would carry the number 70, and the search would return whichever came first.
    ASSERT_TRUE(store.switchTemplate(8, 4));
    EXPECT_EQ(keyNumbers(layouts), (std::vector<int>{68, 1000, 70, 60}));
    EXPECT_EQ(layouts.findKey(70), templates.find(8, 4)->key);
    // The switched-out layout still belongs to its template, whole.
    const answer_key* seven = templates.find(7, 0)->key;
    EXPECT_EQ(seven->next, nullptr);
    EXPECT_EQ(seven->itemCount, 6);
    // Switching to the template already in place succeeds and leaves the same four layouts, with
    // none linked twice.
    ASSERT_TRUE(store.switchTemplate(8, 4));
    EXPECT_EQ(keyNumbers(layouts), (std::vector<int>{68, 1000, 70, 60}));
    // Walking backwards sees the same list.
    std::vector<int> backwards;
    for (const answer_key* k = layouts.last; k; k = k->prev) backwards.push_back(k->keyNumber);
    EXPECT_EQ(backwards, (std::vector<int>{60, 70, 1000, 68}));
}

TEST_F(TemplateSwitch, ReloadingEitherListFreesEachLayoutOnce)
{
    ASSERT_TRUE(store.switchTemplate(7, 0));
    // Reloading the templates takes the switched-in layout back out first,
    // and converts onto the base, not onto the switched-in layout.
    writeText("db/GenericTemplatesData.xml",
              templatesFile(genericTemplate(1, 7, 0, "seven", kMarkup) + genericTemplate(2, 8, 4, "eight", kMarkup) +
                            genericTemplate(3, 9, 0, "nine",
                                            "<MODE id=\"1\"><ITEM id=\"1\"><CHOICE x=\"4\" y=\"6\">D</CHOICE>"
                                            "</ITEM></MODE>")));
    ASSERT_TRUE(store.loadGenericTemplates("db/GenericTemplatesData.xml"));
    // After the reload no template is switched in, and the base keeps its number 1000, so the list
    // has no layout 70 until the next switch.
    EXPECT_EQ(keyNumbers(layouts), (std::vector<int>{68, 1000, 60}));
    // Cell (4, 6) is the last one of the base grid. Its centre can only come from the base's
    // cells, so the conversion found the base under its number 1000 as well.
    const answer_key_choice* d = templates.find(9, 0)->key->firstItem->firstChoice;
    EXPECT_DOUBLE_EQ(d->centreX, 3.5 / 4);
    EXPECT_DOUBLE_EQ(d->centreY, 5.5 / 6);
    ASSERT_TRUE(store.switchTemplate(8, 4));
    // Reloading the layouts lets go of the template's layout without freeing it.
    ASSERT_TRUE(store.loadTemplateFile("templates"));
    EXPECT_EQ(keyNumbers(layouts), (std::vector<int>{68, 70, 60}));
    // The layout list was emptied and filled again while this layout was linked into it. The six
    // items show that its template still owns it whole.
    EXPECT_EQ(templates.find(8, 4)->key->itemCount, 6);
    ASSERT_TRUE(store.switchTemplate(8, 4));
    // Clearing the layouts directly lets go of it too.
    layouts.clear();
    EXPECT_EQ(templates.find(8, 4)->key->next, nullptr);
    EXPECT_EQ(templates.find(8, 4)->key->itemCount, 6);
}

TEST_F(TemplateSwitch, AFailedReloadKeepsTheSwitchedInTemplate)
{
    ASSERT_TRUE(store.switchTemplate(7, 0));
    QuietStderr quiet;
    // The file does not exist, so the load fails. The old templates stay, and with them the layout
    // that is linked into the list; taking it out before knowing the outcome would leave the list
    // without a 70.
    EXPECT_FALSE(store.loadGenericTemplates("db/missing.xml"));
    EXPECT_EQ(keyNumbers(layouts), (std::vector<int>{68, 1000, 70, 60}));
    EXPECT_EQ(layouts.findKey(70), templates.find(7, 0)->key);
}

TEST(TemplateSwitchLifetime, TheOwnerGoesWithATemplateSwitchedIn)
{
    TempWorkDir dir;
    // Counted after the directory is made and read once the block has destroyed the store, so what
    // remains could only come from the store and its files. The switched-in layout is reachable
    // from two lists at that point and has to be freed by exactly one.
    zembrik::test::AllocationCount before;
    {
        writeBuiltIns();
        writeText("db/GenericTemplatesData.xml", templatesFile(genericTemplate(1, 7, 0, "seven", kMarkup)));
        LayoutStore store;
        store.loadTemplateFile("templates");
        store.loadGenericTemplates("db/GenericTemplatesData.xml");
        ASSERT_TRUE(store.switchTemplate(7, 0));
    }
    EXPECT_EQ(zembrik::test::AllocationCount().liveSince(before), 0);
}

TEST(TemplateSwitchWithoutBase, ChangesNothing)
{
    TempWorkDir dir;
    LayoutStore store;
    TmtLayout a;
    a.keyNumber = 68;
    // Only layout 68 is written, so there is no base 70 for a template to stand behind.
    TmtBytes().layout(a).write("templates");
    store.loadTemplateFile("templates");
    writeText("db/GenericTemplatesData.xml", templatesFile(genericTemplate(1, 7, 0, "seven", kMarkup)));
    store.loadGenericTemplates("db/GenericTemplatesData.xml");
    // The switch is refused without a trace: the list stays as it was and the current template id
    // stays 0.
    EXPECT_FALSE(store.switchTemplate(7, 0));
    EXPECT_EQ(keyNumbers(store.answerKeys()), (std::vector<int>{68}));
    EXPECT_EQ(store.genericTemplates().getCurrentTemplateId(), 0);
}

TEST(GenericTemplates, AnItemWhoseIdIsNotANumberLeavesNothingBehind)
{
    TempWorkDir dir;
    AnswerKeyDB layouts;
    loadBuiltIns(layouts);
    // The first item of template 50 is good and has been read by the time the second one fails.
    // The whole template is dropped all the same, and the one after it still loads.
    writeText("db/GenericTemplatesData.xml",
              templatesFile(genericTemplate(1, 50, 0, "bad", "<MODE id=\"1\"><ITEM id=\"1\"/><ITEM id=\"x\"/></MODE>") +
                            genericTemplate(2, 51, 0, "fine", "")));
    // Taken after the layouts are loaded, since they stay alive past the check. The log and the
    // templates live in the block, so a half-built template that was dropped but not freed would
    // show.
    const zembrik::test::AllocationCount before;
    {
        zembrik::test::CapturedLog log;
        GenericTemplateDB templates;
        ASSERT_TRUE(templates.load("db/GenericTemplatesData.xml", layouts));
        EXPECT_EQ(templates.count, 1);
        EXPECT_EQ(templates.find(50, 0), nullptr);
        // The message says where: file and line.
        EXPECT_TRUE(log.has({"db/GenericTemplatesData.xml:", "id"}));
    }
    EXPECT_EQ(zembrik::test::AllocationCount().liveSince(before), 0);
}

TEST(GenericTemplates, ModesOutsideTheKnownOnesAreLeftOut)
{
    TempWorkDir dir;
    AnswerKeyDB layouts;
    loadBuiltIns(layouts);
    // 17 is just above 16, the highest mode the other markup uses, and 2147483647 is the largest
    // 32-bit int, where a range check that adds one first would overflow. Only item 4 of mode 1
    // and the label of kind 9 are left.
    writeText(
        "db/GenericTemplatesData.xml",
        templatesFile(genericTemplate(1, 50, 0, "modes",
                                      "<MODE id=\"-1\"><ITEM id=\"1\"><CHOICE x=\"1\" y=\"1\">A</CHOICE></ITEM></MODE>"
                                      "<MODE id=\"17\"><ITEM id=\"2\"/></MODE>"
                                      "<MODE id=\"2147483647\"><ITEM id=\"3\"/></MODE>"
                                      "<MODE id=\"1\"><ITEM id=\"4\"><CHOICE x=\"1\" y=\"1\">A</CHOICE></ITEM></MODE>"
                                      "<LABEL id=\"-3\"><x>1</x></LABEL><LABEL id=\"9\"><x>2</x></LABEL>")));
    // Has to exist before the load, because the messages it is asked for below are written during
    // it.
    zembrik::test::CapturedLog log;
    GenericTemplateDB templates;
    ASSERT_TRUE(templates.load("db/GenericTemplatesData.xml", layouts));
    ASSERT_EQ(templates.count, 1);
    const answer_key* key = templates.first->key;
    ASSERT_EQ(key->itemCount, 1);
    EXPECT_EQ(key->firstItem->number, 4);
    EXPECT_EQ(key->firstItem->mode, KEY_MODE_QUESTION);
    EXPECT_EQ(key->questionCount, 1);
    ASSERT_EQ(key->labelCount, 1);
    EXPECT_EQ(key->firstLabel->type, LABEL_TYPE_SECTION_NAME);
    EXPECT_TRUE(log.has({"MODE id -1"}));
    EXPECT_TRUE(log.has({"MODE id 17"}));
    EXPECT_TRUE(log.has({"LABEL id -3"}));
}

TEST(Changes, LongChangeTextIsCutToItsFieldWithoutSplittingALetter)
{
    TempWorkDir dir;
    writeText("db/ChangesData.xml", "<a><b><Change><CID>1</CID><CTO>ABCDEFGHIJKLMNOP</CTO></Change>"
                                    "<Change><CID>2</CID><CTO>\xC3\x87\xC3\x87\xC3\x87\xC3\x87</CTO></Change></b></a>");
    ChangesDB changes;
    ASSERT_TRUE(changes.load("db/ChangesData.xml"));
    ASSERT_EQ(changes.count, 2);
    EXPECT_STREQ(changes.first->changeTo, "ABCDEFG");
    // The field takes 7 bytes of text. This letter is two bytes in UTF-8, so four of them make 8,
    // and a plain cut at 7 would end in half a letter. The text stops after three, at 6 bytes.
    EXPECT_STREQ(changes.last->changeTo, "\xC3\x87\xC3\x87\xC3\x87");
}

TEST(Masks, LoadDropsNonPositiveQuestionsAndFindsAllThreeKeys)
{
    TempWorkDir dir;
    writeText("db/MasksData.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MasksDB><Masks>"
              "<Mask><TID>5</TID><MID>31</MID><QID>4</QID><MAXC>3</MAXC></Mask>"
              "<Mask><TID>5</TID><MID>31</MID><QID>0</QID><MAXC>3</MAXC></Mask>"
              "<Mask><TID>5</TID><MID>31</MID><QID>6</QID></Mask>"
              "</Masks><HavremontForms><HavremontForm><MaskId>31</MaskId><MaskName>x</MaskName></HavremontForm>"
              "</HavremontForms></MasksDB>\n");
    MasksDB masks;
    ASSERT_TRUE(masks.load("db/MasksData.xml"));
    // The record for question 0 is dropped, and the form record after the masks is not counted as
    // one.
    ASSERT_EQ(masks.count, 2);
    EXPECT_EQ(masks.findMask(5, 31, 4)->maxChoices, 3);
    // This record has no MAXC and reads as 0, not as the 3 of the records before it.
    EXPECT_EQ(masks.findMask(5, 31, 6)->maxChoices, 0);
    // Only the middle key differs from a stored mask, which is enough to find nothing.
    EXPECT_EQ(masks.findMask(5, 30, 4), nullptr);
}

TEST(Changes, FindsAreasInclusiveAndNeverOnTheGenericLayout)
{
    TempWorkDir dir;
    writeText("db/ChangesData.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ChangesDB><Changes>"
              "<Change><TID>5</TID><CID>2</CID><XSTART>3</XSTART><XEND>6</XEND><YSTART>10</YSTART><YEND>12</YEND>"
              "<TYPE>1</TYPE><CTO>\xC3\x9C</CTO></Change>"
              "<Change><TID>5</TID><CID>0</CID><XSTART>0</XSTART><XEND>99</XEND><YSTART>0</YSTART><YEND>99</YEND>"
              "<TYPE>1</TYPE><CTO/></Change>"
              "<Label><TID>5</TID><CID>2</CID><LBLID>1</LBLID></Label>"
              "</Changes></ChangesDB>\n");
    ChangesDB changes;
    ASSERT_TRUE(changes.load("db/ChangesData.xml"));
    // The second change is dropped for its CID of 0, and the Label element is no change. What
    // remains is the area from 3 to 6 across and 10 to 12 down.
    ASSERT_EQ(changes.count, 1);
    // (6, 12) is the far corner of the area, so both upper ends count as inside; 7 across, tried
    // below, is already out.
    const change* c = changes.findChangeAt(68, 5, 2, 6, 12);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->changeTo, "\xC3\x9C");
    // The same query that just matched on layout 68 finds nothing on layout 70, so it is the
    // layout number alone that rules it out.
    EXPECT_EQ(changes.findChangeAt(70, 5, 2, 6, 12), nullptr);
    EXPECT_EQ(changes.findChangeAt(68, 5, 2, 7, 12), nullptr);
    EXPECT_EQ(changes.findChangeAt(68, 5, 3, 6, 12), nullptr);
}

struct MalformedStore {
    // Used as the test's name, so it must be unique in the table and made of letters, digits or
    // underscores, as GoogleTest requires.
    std::string name;
    std::string file;    // "templates", "masks" or "changes"
    std::string content; // empty: no file at all
    int expectedCount;   // records after the load; -1: load failed, old contents kept
};

class StoresMalformed : public ::testing::TestWithParam<MalformedStore> {};

// Loads a good file and then the case's file into the same store. A successful load replaces the
// records, so the count is that of the second file alone; a failed one leaves the single good
// record in place.
TEST_P(StoresMalformed, LoadKeepsWhatItCanAndNeverCrashes)
{
    TempWorkDir dir;
    const MalformedStore& p = GetParam();
    AnswerKeyDB layouts;
    loadBuiltIns(layouts);
    QuietStderr quiet;
    // Each store starts with one record from a good file, so a failed load
    // can be seen to keep it.
    writeText("db/good.xml", templatesFile(genericTemplate(1, 50, 0, "good", "")));
    writeText("db/goodMasks.xml", "<a><b><Mask><QID>1</QID></Mask></b></a>");
    writeText("db/goodChanges.xml", "<a><b><Change><CID>1</CID></Change></b></a>");
    // Empty content means that no file is written, which is how the missing file is made. The
    // blank file therefore needs a space as its content.
    if (!p.content.empty()) writeText("db/store.xml", p.content);

    FileResult rc;
    int count = 0;
    if (p.file == "templates") {
        GenericTemplateDB store;
        store.load("db/good.xml", layouts);
        rc = store.load("db/store.xml", layouts);
        count = store.count;
    } else if (p.file == "masks") {
        MasksDB store;
        store.load("db/goodMasks.xml");
        rc = store.load("db/store.xml");
        count = store.count;
    } else {
        ChangesDB store;
        store.load("db/goodChanges.xml");
        rc = store.load("db/store.xml");
        count = store.count;
    }
    if (p.expectedCount < 0) {
        EXPECT_FALSE(rc);
        EXPECT_EQ(rc.path, "db/store.xml");
        // The one record is from the good file. The result also carries the path that failed, for
        // the caller to report.
        EXPECT_EQ(count, 1);
        // The message names the file, so the log tells which one it was.
        EXPECT_NE(quiet.text().find("db/store.xml"), std::string::npos);
        EXPECT_NE(quiet.text().find("Error loading file: "), std::string::npos);
    } else {
        EXPECT_TRUE(rc);
        EXPECT_EQ(count, p.expectedCount);
    }
}

// Text that is not well-formed XML fails the load, while a bad value in a well-formed file costs
// only its own record. A lone declaration is a valid load of nothing and so empties the store.
// 99999999999 does not fit an int, whose largest value is 2147483647, so that record goes and the
// one with CID 4 stays. Records count at the third level only, but under any top element, which is
// why the last case finds two.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoresMalformed,
    ::testing::Values(
        MalformedStore{"MissingFile", "masks", "", -1}, MalformedStore{"NotXml", "changes", "this is not xml", -1},
        MalformedStore{"UnclosedElement", "templates", "<GenericTemplatesDB><GenericTemplates>", -1},
        MalformedStore{"BlankFile", "masks", " ", -1},
        MalformedStore{"DeclarationOnly", "masks", "<?xml version=\"1.0\"?>", 0},
        MalformedStore{"RecordsTooShallow", "masks", "<MasksDB><Mask><QID>1</QID></Mask></MasksDB>", 0},
        MalformedStore{"RecordsTooDeep", "changes", "<a><b><c><Change><CID>1</CID></Change></c></b></a>", 0},
        MalformedStore{"EmptyNumberDropsOnlyThatRecord", "masks",
                       "<a><b><Mask><QID>1</QID><MAXC></MAXC></Mask><Mask><QID>2</QID></Mask></b></a>", 1},
        MalformedStore{"OverflowingNumber", "changes",
                       "<a><b><Change><CID>99999999999</CID></Change><Change><CID>4</CID></Change></b></a>", 1},
        MalformedStore{"LetterInNumber", "masks", "<a><b><Mask><QID>x1</QID></Mask></b></a>", 0},
        MalformedStore{"LongChangeTextIsCut", "changes",
                       "<a><b><Change><CID>1</CID><CTO>ABCDEFGHIJKLMNOP</CTO></Change></b></a>", 1},
        MalformedStore{"BadAttributeInMarkup", "templates",
                       templatesFile(genericTemplate(1, 50, 0, "bad", "<MODE id=\"one\"><ITEM id=\"1\"/></MODE>") +
                                     genericTemplate(2, 51, 0, "fine", "")),
                       1},
        MalformedStore{"BadCropFraction", "templates",
                       templatesFile(genericTemplate(1, 50, 0, "bad", "<CROP qid=\"1\"><x1>abc</x1></CROP>")), 0},
        MalformedStore{"NegativeTid", "templates", templatesFile(genericTemplate(-4, 50, 0, "neg", "")), 0},
        MalformedStore{"SeveralTopElements", "masks",
                       "<a><b><Mask><QID>1</QID></Mask></b></a><c><d><Mask><QID>2</QID></Mask></d></c>", 2}),
    [](const auto& info) { return info.param.name; });
