// The engine reads the layouts that the sheet generator writes, and finds
// every cell where the geometry model put it.

#include "sheetgen/sheet_geometry.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_web_engine.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

namespace {

// Loads sheet layouts through the engine's C interface and compares them with what the sheet
// generator computes for the same key numbers. The fixture copies the template and database files
// to relative paths, opens the scanner handle and releases it after the test. Two tests walk a
// key's linked lists, items first and then the choices under each, and look the choices up in the
// model by grid cell. The tests of form coordinates and label areas call switchTheGenericKey
// first, because what they check belongs to the switched template.
class GeneratedLayouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        fs::create_directories("templates");
        fs::create_directories("db");
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        fs::copy_file(data / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
        // Comes last so that both data files already stand at their relative paths when the handle
        // is created.
        initialize_scanner_handle();
    }
    void TearDown() override { release_scanner_handle(); }

    // As a member it is built before SetUp and destroyed after TearDown, so the handle is opened
    // and released within its lifetime.
    zembrik::test::TempWorkDir dir;
};

TEST_F(GeneratedLayouts, BaseLayoutCellsSitWhereTheModelPutsThem)
{
    const answer_key* key = returnAnswerKeyViaKeyNo(70);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->columnCount, 43);
    EXPECT_EQ(key->rowCount, 63);

    int cells = 0;
    for (const answer_key_item* item = key->firstItem; item; item = item->next) {
        for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
            double fx = -1, fy = -1;
            ASSERT_TRUE(sheetgen::relativeCellCentre(70, c->gridX, c->gridY, fx, fy)) << c->gridX << "," << c->gridY;
            EXPECT_NEAR(c->centreX, fx, 1e-12);
            EXPECT_NEAR(c->centreY, fy, 1e-12);
            ++cells;
        }
    }
    // The count matters because the loops above would also pass on an empty list: 43 columns by 63
    // rows must give 2709 choices.
    EXPECT_EQ(cells, 43 * 63);

    EXPECT_NE(returnAnswerKeyViaKeyNo(66), nullptr);
    EXPECT_EQ(returnAnswerKeyViaKeyNo(12345), nullptr);
}

TEST_F(GeneratedLayouts, QuestionItemsAnswerByModeAndNumber)
{
    answer_key* camera = returnAnswerKeyViaKeyNo(66);
    ASSERT_NE(camera, nullptr);
    const answer_key_item* q1 = returnAnswerKeyItemViaQuestionNumber(camera, KEY_MODE_QUESTION, 1);
    ASSERT_NE(q1, nullptr);
    EXPECT_EQ(q1->number, 1);
    EXPECT_EQ(q1->mode, KEY_MODE_QUESTION);
    EXPECT_EQ(q1->choiceCount, 5);
    // Layout 66 has ten questions, so 11 is the first number past its end.
    EXPECT_EQ(returnAnswerKeyItemViaQuestionNumber(camera, KEY_MODE_QUESTION, 11), nullptr);
    EXPECT_EQ(returnAnswerKeyItemViaQuestionNumber(nullptr, KEY_MODE_QUESTION, 1), nullptr);
}

TEST_F(GeneratedLayouts, FormCoordinatesConvertOnTheSwitchedBase)
{
    // The value -7 is a marker: if it is still there after a call, the conversion wrote nothing.
    double rx = -7, ry = -7;
    // Before a template switch there is no layout 1000: nothing is written.
    convertFormCoordinatesToRelative(3, 40, &rx, &ry);
    EXPECT_EQ(rx, -7);
    EXPECT_EQ(ry, -7);

    switchTheGenericKey(50, 0);
    ASSERT_NE(returnAnswerKeyViaKeyNo(1000), nullptr);
    answer_key* sheet = returnAnswerKeyViaKeyNo(70);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(returnAnswerKeyItemViaQuestionNumber(sheet, KEY_MODE_QUESTION, 120), nullptr);

    struct Cell {
        int x, y;
    };
    // Grid coordinates count from 1, so the first and third cells are opposite corners of the 43
    // by 63 grid and the other two lie inside it.
    for (const Cell cell : {Cell{1, 1}, Cell{3, 40}, Cell{43, 63}, Cell{22, 30}}) {
        double fx = 0, fy = 0;
        ASSERT_TRUE(sheetgen::relativeCellCentre(1000, cell.x, cell.y, fx, fy));
        convertFormCoordinatesToRelative(cell.x, cell.y, &rx, &ry);
        EXPECT_NEAR(rx, fx, 1e-12) << cell.x << "," << cell.y;
        EXPECT_NEAR(ry, fy, 1e-12) << cell.x << "," << cell.y;
    }
    // The loop left the last cell's result in both variables, so the marker is set again; column
    // 44 is one past the last.
    rx = ry = -7;
    convertFormCoordinatesToRelative(44, 1, &rx, &ry); // outside the grid
    EXPECT_EQ(rx, -7);
}

TEST_F(GeneratedLayouts, EveryLayoutOfTheFamilyLoadsWithItsCellsAndCounts)
{
    const std::vector<sheetgen::Layout> layouts = sheetgen::templateLayouts();
    // Keeps the loop below from passing on an empty or shortened family.
    ASSERT_GT(layouts.size(), 20u);
    for (const sheetgen::Layout& want : layouts) {
        SCOPED_TRACE(want.keyNumber);
        const answer_key* key = returnAnswerKeyViaKeyNo(want.keyNumber);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->questionCount, want.questionCount);
        EXPECT_EQ(key->numberCount, want.numberCount);
        EXPECT_EQ(key->markCount, want.markCount);
        EXPECT_EQ(key->itemCount, int(want.items.size()));
        int choices = 0;
        for (const answer_key_item* item = key->firstItem; item; item = item->next)
            for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
                ++choices;
                const sheetgen::Choice* model = want.findChoiceAtCell(c->gridX, c->gridY);
                ASSERT_NE(model, nullptr) << c->gridX << "," << c->gridY;
                // Two items can hold the same cell while the model lookup returns one choice, so
                // position and value are compared just when item number and mode agree. The choice
                // was already counted above, which keeps the total right.
                if (model->itemNumber != c->itemNumber || model->mode != c->mode) continue; // shared corner cell
                EXPECT_EQ(c->centreX, model->centreX);
                EXPECT_EQ(c->centreY, model->centreY);
                EXPECT_EQ(c->valueCode, model->valueCode);
            }
        EXPECT_EQ(choices, want.choiceCount());
    }
}

TEST_F(GeneratedLayouts, SwitchedTemplateCarriesItsLabelAreasAndCrops)
{
    switchTheGenericKey(50, 0);
    const answer_key* sheet = returnAnswerKeyViaKeyNo(70);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->labelCount, int(sheetgen::sheet::labelAreas().size()));
    EXPECT_EQ(sheet->cropCount, int(sheetgen::sheet::cropAreas().size()));
    // Stays null when no label has type 1; with several, the last in the list is taken.
    const template_label_info* qr = nullptr;
    for (const template_label_info* l = sheet->firstLabel; l; l = l->next)
        if (l->type == 1) qr = l;
    ASSERT_NE(qr, nullptr);
    const sheetgen::sheet::LabelArea& want = sheetgen::sheet::labelArea(sheetgen::sheet::kLabelQrCode1);
    EXPECT_EQ(qr->x, want.x);
    EXPECT_EQ(qr->y, want.y);
    EXPECT_EQ(qr->w, 200);
}

} // namespace
