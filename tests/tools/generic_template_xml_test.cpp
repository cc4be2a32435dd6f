// The sheet's fields as a generic template, read the way the engine's store loader reads it.

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include <tinyxml2.h>

#include "sheetgen/generic_template_xml.h"
#include "sheetgen/sheet_geometry.h"

using namespace zembrik::sheetgen;

namespace {

// The engine reads these numbers with a point whatever the locale;
// tinyxml2's DoubleText would follow a Turkish desktop's comma.
double NumberOf(const tinyxml2::XMLElement* parent, const char* name)
{
    // An element without text, or with text that does not start with a number, leaves the value at
    // 0. Parsing stops at the first character that cannot belong to the number.
    const char* text = parent->FirstChildElement(name)->GetText();
    double value = 0;
    if (text != nullptr) std::from_chars(text, text + std::strlen(text), value);
    return value;
}

} // namespace

// Walks the generated XML down to each choice and checks it against fieldsLayout() and the base
// layout, then checks the label areas and the crops. The running sets and counters are what show
// that nothing is missing or doubled.
TEST(GenericTemplateXml, DescribesTheSheetFieldsOnTheBaseGrid)
{
    const std::string xml = genericTemplatesXml();
    // rfind with position 0 can match only at the start, so this is a "starts with" check: not
    // even a blank may precede the declaration.
    ASSERT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);

    // Record elements sit three levels down.
    const tinyxml2::XMLElement* root = doc.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Name(), "GenericTemplatesDB");
    // The middle level is taken by position, whatever its name; the record itself is found by
    // name.
    const tinyxml2::XMLElement* t = root->FirstChildElement()->FirstChildElement("GenericTemplate");
    ASSERT_NE(t, nullptr);
    EXPECT_GE(t->FirstChildElement("TID")->IntText(), 1);
    EXPECT_EQ(t->FirstChildElement("TEMPLATE_ID")->IntText(), 50);
    EXPECT_EQ(t->FirstChildElement("INSTANCE_ID")->IntText(), 0);

    // The maximum must come before the layout markup.
    bool sawMax = false;
    // Siblings are visited in document order, so sawMax is still false at TEMPLATE_XML if the
    // maximum comes later or is absent.
    for (const tinyxml2::XMLElement* e = t->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::string(e->Name()) == "TEMPLATE_MAX_QUESTIONS") {
            sawMax = true;
            EXPECT_EQ(e->IntText(), 120);
        }
        if (std::string(e->Name()) == "TEMPLATE_XML") {
            EXPECT_TRUE(sawMax);
        }
    }

    const Layout base = baseLayout70();
    const Layout fields = sheet::fieldsLayout();
    // Counts items by mode id. A mode that never appears reads as 0 in the checks after the loops
    // and fails there.
    std::map<int, int> items;
    int choices = 0;
    // Lives outside the loops, so a cell used twice is caught even when the two choices belong to
    // different items or modes.
    std::set<std::pair<int, int>> cells;
    for (const tinyxml2::XMLElement* mode = t->FirstChildElement("TEMPLATE_XML")->FirstChildElement("MODE"); mode;
         mode = mode->NextSiblingElement("MODE")) {
        const int id = mode->IntAttribute("id");
        for (const tinyxml2::XMLElement* item = mode->FirstChildElement("ITEM"); item;
             item = item->NextSiblingElement("ITEM")) {
            ++items[id];
            // Items are matched by mode and id, so their order in the file is free. Choices are
            // matched by position, so theirs is not.
            const Item* model = fields.findItem(id, item->IntAttribute("id"));
            ASSERT_NE(model, nullptr) << "mode " << id << " item " << item->IntAttribute("id");
            std::size_t k = 0;
            for (const tinyxml2::XMLElement* c = item->FirstChildElement(); c; c = c->NextSiblingElement(), ++k) {
                ASSERT_STREQ(c->Name(), "CHOICE");
                ++choices;
                const int x = c->IntAttribute("x"), y = c->IntAttribute("y");
                EXPECT_NE(base.findChoiceAtCell(x, y), nullptr) << x << "," << y;
                EXPECT_TRUE(cells.insert({x, y}).second);
                // Stops an item with too many choices before the model is indexed past its end;
                // the check of k after the loop catches one with too few.
                ASSERT_LT(k, model->choices.size());
                EXPECT_EQ(x, model->choices[k].gridX);
                EXPECT_EQ(y, model->choices[k].gridY);
                // GetText returns null for an element without text, which stands for an empty
                // label here.
                EXPECT_EQ(std::string(c->GetText() ? c->GetText() : ""), model->choices[k].label);
            }
            EXPECT_EQ(k, model->choices.size());
        }
    }
    EXPECT_EQ(items[1], 120);
    EXPECT_EQ(items[2], 4);
    EXPECT_EQ(items[3], 1);
    EXPECT_EQ(items[5], 8);
    EXPECT_EQ(items[11], 1);
    // Each choice has matched a model choice on a cell of its own, so an equal total means that no
    // choice of the model was left out.
    EXPECT_EQ(choices, fields.choiceCount());

    // Label areas and question crops, as the loader reads them.
    const tinyxml2::XMLElement* markup = t->FirstChildElement("TEMPLATE_XML");
    std::map<int, std::array<int, 6>> labels;
    for (const tinyxml2::XMLElement* l = markup->FirstChildElement("LABEL"); l; l = l->NextSiblingElement("LABEL")) {
        // The names follow the order in which the expected array is built further down: place,
        // size, font size, font colour. Text that is not a number is stored as -1.
        std::array<int, 6> v{};
        const char* names[] = {"x", "y", "w", "h", "fs", "fc"};
        for (std::size_t i = 0; i < 6; ++i) {
            const tinyxml2::XMLElement* e = l->FirstChildElement(names[i]);
            ASSERT_NE(e, nullptr) << names[i];
            v[i] = e->IntText(-1);
        }
        // emplace refuses a second label with the same id, so a duplicate fails here instead of
        // being silently dropped.
        EXPECT_TRUE(labels.emplace(l->IntAttribute("id"), v).second);
    }
    for (int type : {sheet::kLabelQrCode1, sheet::kLabelSchoolName, sheet::kLabelClassName, sheet::kLabelStudentName,
                     sheet::kLabelExamName, sheet::kLabelSectionName}) {
        ASSERT_EQ(labels.count(type), 1u) << type;
        const sheet::LabelArea& a = sheet::labelArea(type);
        EXPECT_EQ(labels[type], (std::array<int, 6>{a.x, a.y, a.w, a.h, a.fontSize, a.fontColour})) << type;
    }
    // Index 2 is the width.
    EXPECT_EQ(labels[sheet::kLabelQrCode1][2], 200);
    std::set<int> qids;
    int crops = 0;
    for (const tinyxml2::XMLElement* c = markup->FirstChildElement("CROP"); c; c = c->NextSiblingElement("CROP")) {
        ++crops;
        const int qid = c->IntAttribute("qid");
        EXPECT_TRUE(qids.insert(qid).second);
        // One crop per section block, named by the block's first question.
        EXPECT_EQ(qid % 100, 1);
        // The hundreds of qid count the blocks from 1, and each block has 20 questions: 101 gives
        // question 1, 201 gives 21 and 601 gives 101.
        const int first = (qid / 100 - 1) * 20 + 1;
        ASSERT_GE(first, 1);
        ASSERT_LE(first, 101);
        const double x1 = NumberOf(c, "x1"), y1 = NumberOf(c, "y1");
        const double x2 = NumberOf(c, "x2"), y2 = NumberOf(c, "y2");
        // The crop holds every number and bubble of its block; its top-left cell is the empty row
        // above the block, where the printing writes the crop's label.
        for (int q = first; q < first + 20; ++q) {
            const Item* item = fields.findItem(kModeQuestion, q);
            ASSERT_NE(item, nullptr);
            // The question's number is printed one column left of its first bubble, so the crop
            // must start at least that far left. With the first bubble in column 5, x1 may be at
            // most 4.
            EXPECT_LE(x1, item->choices.front().gridX - 1) << q;
            EXPECT_GE(x2, item->choices.back().gridX) << q;
            // The vertical limits are strict: a crop edge exactly on a question's row fails.
            EXPECT_LT(y1, item->choices.front().gridY) << q;
            EXPECT_GT(y2, item->choices.front().gridY) << q;
        }
        EXPECT_EQ(fields.findChoiceAtCell(int(x1), int(y1)), nullptr);
        // The label runs to the right, so the cell three columns along in the same row must be
        // free of bubbles too.
        EXPECT_EQ(fields.findChoiceAtCell(int(x1) + 3, int(y1)), nullptr);
    }
    // The ids are distinct and first lies between 1 and 101, so six crops cover all six blocks,
    // questions 1 to 120.
    EXPECT_EQ(crops, 6);
}

TEST(GenericTemplateXml, FormsListNamesTheTemplateAndItsPictureAsTheStoreAndThePrintingDo)
{
    tinyxml2::XMLDocument store, forms;
    ASSERT_EQ(store.Parse(genericTemplatesXml().c_str()), tinyxml2::XML_SUCCESS);
    // Kept as a string because the check of the tabs at the end needs the raw text, which the
    // parsed document no longer shows.
    const std::string text = genericTemplateFormsXml();
    ASSERT_EQ(forms.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_STREQ(forms.RootElement()->Name(), "GenericTemplatesFormData");
    const tinyxml2::XMLElement* t =
        store.RootElement()->FirstChildElement("GenericTemplates")->FirstChildElement("GenericTemplate");
    int entries = 0;
    for (const tinyxml2::XMLElement* f = forms.RootElement()->FirstChildElement("GenericTemplateForm"); f;
         f = f->NextSiblingElement("GenericTemplateForm")) {
        ++entries;
        // The same template, listed as valid, on the picture the store names.
        for (const char* name : {"INSTANCE_ID", "TEMPLATE_ID", "TEMPLATE_NAME", "TEMPLATE_FILE_NAME"})
            EXPECT_STREQ(f->FirstChildElement(name)->GetText(), t->FirstChildElement(name)->GetText()) << name;
        // The default of 0 makes an element without a number fail.
        EXPECT_EQ(f->FirstChildElement("FORM_VALID")->IntText(0), 1);
    }
    // The loop checks nothing when the list is empty, so the count must be tested as well.
    EXPECT_EQ(entries, 1);
    // Tabs as the program's own writer lays the file out.
    EXPECT_NE(text.find("\n\t<GenericTemplateForm>\n\t\t<INSTANCE_ID>0</INSTANCE_ID>\n"), std::string::npos);
}
