// The label and bubble gates of a my-forms model: its change lists under
// its mask number hide elements, style them, and keep bubbles empty.

#include "sheets/sheet_gates.h"

#include "sheet_fixtures.h"

#include "model/form_masks.h"
#include "model/list_registry.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

void Label(ListRegistry& lists, int cid, int lblid, int type, int size = 0, int color = 0)
{
    ChangeLabel* label = NewChangeItem();
    label->TID = 1;
    label->CID = cid;
    label->LBLID = static_cast<std::int8_t>(lblid);
    label->TYPE = static_cast<std::int8_t>(type);
    label->FONTSZ = size;
    label->FONTCL = color;
    AppendChangeItem(lists, label);
}

void Change(ListRegistry& lists, int cid, int x0, int x1, int y0, int y1, int type)
{
    FormChange* change = NewFormChange();
    change->TID = 1;
    change->CID = cid;
    change->XSTART = x0;
    change->XEND = x1;
    change->YSTART = y0;
    change->YEND = y1;
    change->TYPE = static_cast<std::int8_t>(type);
    AppendFormChange(lists, change);
}

TEST(SheetGates, LabelsHideOrStyleTheElementsOfTheirMaskOnly)
{
    ListRegistry lists;
    Label(lists, 18, kSheetLabelClass, 0);
    Label(lists, 18, kSheetLabelStudent, 1, 40, 0);
    Label(lists, 18, kSheetLabelExamTitle, 1, 30, 0x0000ff); // red: the low byte
    Label(lists, 22, kSheetLabelSchool, 0);
    const ChangeListGates gates(lists, 18);
    EXPECT_FALSE(gates.ElementShown(kSheetLabelClass));
    EXPECT_TRUE(gates.ElementShown(kSheetLabelStudent)); // styled, not hidden
    EXPECT_TRUE(gates.ElementShown(kSheetLabelSchool));  // another mask's label
    EXPECT_EQ(gates.ElementStyle(kSheetLabelStudent), (SheetLabelStyle{40, kSheetBlack}));
    EXPECT_EQ(gates.ElementStyle(kSheetLabelExamTitle), (SheetLabelStyle{30, SheetColor{255, 0, 0}}));
    EXPECT_EQ(gates.ElementStyle(kSheetLabelClass), std::nullopt);
    EXPECT_FALSE(ChangeListGates(lists, 22).ElementShown(kSheetLabelSchool));
    EXPECT_EQ(SheetColorOf(0x00ff8000), (SheetColor{0x00, 0x80, 0xff}));
    EXPECT_EQ(SheetColorOf(-16777201), kSheetBlack); // a system colour
    FreeDatabase(lists);
}

TEST(SheetGates, TypeZeroChangesKeepTheirBubblesEmpty)
{
    ListRegistry lists;
    Change(lists, 18, 3, 3, 45, 54, 0); // the third number column
    Change(lists, 18, 4, 4, 45, 54, 1); // changes the letter printed, not the filling
    Change(lists, 22, 2, 2, 45, 54, 0);
    const ChangeListGates gates(lists, 18);
    struct Row {
        int x, y;
        bool filled;
    };
    // The rectangle's borders belong to it; a TYPE 1 change and another mask's change let the bubble fill.
    for (const Row& r :
         {Row{3, 45, false}, Row{3, 54, false}, Row{3, 55, true}, Row{4, 50, true}, Row{2, 50, true}, Row{3, 44, true}})
        EXPECT_EQ(gates.BubbleFilled(r.x, r.y), r.filled) << r.x << "," << r.y;
    FreeDatabase(lists);
}

// A gated number bubble stays empty and its digit unwritten; the other
// columns are filled as ever, and without gates every column is.
TEST(SheetGates, TheNumberFieldSkipsTheGatedBubbleOnly)
{
    test::KeyBuilder key;
    key.DigitGrid(5, 4);
    int column = 0;
    for (answer_key_item* item = key.key()->firstItem; item; item = item->next, ++column)
        for (answer_key_choice* c = item->firstChoice; c; c = c->next) {
            c->gridX = 2 + column;
            c->gridY = 45 + c->valueCode - 6;
        }
    ListRegistry lists;
    Change(lists, 18, 4, 4, 49, 49, 0); // column 3's digit 4
    const ChangeListGates gates(lists, 18);
    SheetContext c = test::ContextFor('D', SheetRect{82, 310, 2317, 2900}, 18);
    c.key = key.key();
    SheetNumberTexts texts;
    texts.StudentNumberText = u"0042";
    for (const SheetDrawGates* g :
         {static_cast<const SheetDrawGates*>(nullptr), static_cast<const SheetDrawGates*>(&gates)}) {
        c.gates = g;
        SheetCanvas canvas(2480, 3508);
        MarkSheetBubbles(canvas, c, texts);
        int discs = 0;
        std::u16string written;
        for (const SheetOp& op : canvas.recording().ops) {
            discs += std::holds_alternative<SheetDiscOp>(op);
            if (const auto* t = std::get_if<SheetTextOp>(&op)) written += t->text;
        }
        EXPECT_EQ(discs, g ? 3 : 4);
        EXPECT_EQ(QString::fromStdU16String(written).toStdString(), g ? "002" : "0042");
    }
    FreeDatabase(lists);
}

} // namespace
} // namespace zembrik
