// The label and bubble gates of a my-forms model: its change lists under
// its mask number hide elements, style them, and keep bubbles empty.

#include "sheets/sheet_gates.h"

#include "app/platform/qt_app.h"
#include "sheet_fixtures.h"

#include "model/form_masks.h"
#include "model/list_registry.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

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

// A TYPE 1 label gives its element a size and a colour; the element after
// it is back in grey at the size before. Both replays paint the colour.
TEST(SheetGates, StyledElementsKeepTheirColourThroughBothReplays)
{
    test::QtApp app;
    ListRegistry lists;
    Label(lists, 18, kSheetLabelStudent, 1, 40, 0x0000ff);
    const ChangeListGates gates(lists, 18);
    School school{};
    school.ScID = 5;
    school.Name.setUtf8("Okul");
    Class cls{};
    cls.ClassName.setUtf8("9-A");
    Student student{};
    student.Name.setUtf8("Ada");
    student.Last.setUtf8("Kaya");
    SheetContext c = test::ContextFor('D', SheetRect{82, 338, 2317, 2898}, 18);
    c.gates = &gates;
    SheetCanvas canvas(2480, 3508);
    canvas.SetFontSize(26);
    DrawStudentCaptions(canvas, c, SheetRecords{&student, &school, &cls});
    std::vector<std::pair<std::u16string, SheetTextOp>> texts;
    for (const SheetOp& op : canvas.recording().ops)
        if (const auto* t = std::get_if<SheetTextOp>(&op)) texts.emplace_back(t->text, *t);
    ASSERT_GE(texts.size(), 3u);
    const SheetColor red{255, 0, 0};
    EXPECT_EQ(texts[0].first, u"Ada");
    EXPECT_EQ(texts[1].first, u"Kaya");
    for (int i : {0, 1}) {
        EXPECT_EQ(texts[static_cast<std::size_t>(i)].second.color, red);
        EXPECT_EQ(texts[static_cast<std::size_t>(i)].second.sizePt, 40);
    }
    EXPECT_EQ(texts[2].first, u"9-A");
    EXPECT_EQ(texts[2].second.color, kSheetGrey);
    EXPECT_EQ(texts[2].second.sizePt, 26);
    EXPECT_EQ(canvas.fontColor(), kSheetGrey);

    // The picture: red letters in the name's place, none elsewhere.
    QImage picture(2480, 3508, QImage::Format_RGB32);
    picture.fill(Qt::white);
    PaintSheet(canvas.recording(), picture);
    int redPixels = 0, greyPixels = 0;
    for (int y = 170; y < 240; ++y)
        for (int x = 1130; x < 1300; ++x) {
            const QColor p = picture.pixelColor(x, y);
            redPixels += p.red() > 200 && p.green() < 80;
        }
    for (int y = 560; y < 620; ++y)
        for (int x = 352; x < 450; ++x) {
            const QColor p = picture.pixelColor(x, y);
            greyPixels += p.red() < 200 && std::abs(p.red() - p.green()) < 10;
        }
    EXPECT_GT(redPixels, 50);
    EXPECT_GT(greyPixels, 50);

    // The PDF item: the same colours on its texts.
    const auto drawing = SheetDrawing(canvas.recording(), nullptr, 595);
    std::vector<pdf::Rgb> colours;
    for (const auto& op : drawing->ops())
        if (const auto* t = std::get_if<pdf::Drawing::Text>(&op)) colours.push_back(t->font.color);
    ASSERT_GE(colours.size(), 3u);
    EXPECT_EQ(colours[0], (pdf::Rgb{255, 0, 0}));
    EXPECT_EQ(colours[1], (pdf::Rgb{255, 0, 0}));
    EXPECT_EQ(colours[2], (pdf::Rgb{128, 128, 128}));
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
    SheetContext c = test::ContextFor('D', SheetRect{82, 338, 2317, 2898}, 18);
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
