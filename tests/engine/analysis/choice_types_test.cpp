// One mapping from item modes to choice types serves the track search and
// the conversion of generic templates.

#include "analysis/generic_templates.h"
#include "analysis/tracks.h"
#include "engine/support/tmt_builder.h"
#include "support/quiet_stderr.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

using namespace zembrik::engine;

// The expected types are written out by hand for all seventeen modes, so any change to the mapping
// has to be repeated here. The last two rows, -1 and 17, lie just outside the range 0 to 16 and
// must give no type.
TEST(ChoiceTypes, ModesMapOntoTheTypesOfTheirMarks)
{
    struct Case {
        int mode;
        CHOICE_TYPE type;
    };
    const Case cases[] = {
        {KEY_MODE_NONE, CHOICE_TYPE_NONE},
        {KEY_MODE_QUESTION, CHOICE_TYPE_QUESTION},
        {KEY_MODE_NUMBER, CHOICE_TYPE_NUMBER},
        {KEY_MODE_SET, CHOICE_TYPE_SET},
        {KEY_MODE_4, CHOICE_TYPE_MODE_4},
        {KEY_MODE_BINARY, CHOICE_TYPE_BINARY},
        {KEY_MODE_ROW_TIMING, CHOICE_TYPE_PRINTED_16},
        {KEY_MODE_COLUMN_TIMING, CHOICE_TYPE_PRINTED_16},
        {KEY_MODE_LETTERS, CHOICE_TYPE_LETTER},
        {KEY_MODE_9, CHOICE_TYPE_PRINTED_16},
        {KEY_MODE_10, CHOICE_TYPE_MODE_10},
        {KEY_MODE_SESSION, CHOICE_TYPE_SESSION},
        {KEY_MODE_QUESTION_AUN, CHOICE_TYPE_QUESTION},
        {KEY_MODE_QUESTION_AUT, CHOICE_TYPE_LETTER},
        {KEY_MODE_14, CHOICE_TYPE_QUESTION},
        {KEY_MODE_15, CHOICE_TYPE_QUESTION},
        {KEY_MODE_QUESTION_AUC, CHOICE_TYPE_NONE},
        {-1, CHOICE_TYPE_NONE},
        {17, CHOICE_TYPE_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zembrikChoiceTypeOfMode(c.mode), c.type) << c.mode;
        // Mode 16 is a key mode and yet has no choice type, so a missing type does not tell that a
        // mode is out of range; this second function does.
        EXPECT_EQ(zembrikIsKeyMode(c.mode), c.mode >= 0 && c.mode <= 16) << c.mode;
    }
}

// Every mode a generic template can name: the converted choice carries the
// type the track search then looks for under that mode.
TEST(ChoiceTypes, ConvertedTemplatesAndTheTrackSearchAgree)
{
    // Declared first, so it is destroyed last, after everything below that works with files under
    // relative names.
    zembrik::test::TempWorkDir dir;
    zembrik::test::QuietStderr quiet;
    zembrik::test::TmtBytes().layout(zembrik::test::baseGenericLayout(3, 20)).write("templates");
    AnswerKeyDB layouts;
    ASSERT_TRUE(layouts.loadTemplateFile("templates"));
    std::string markup;
    // Each mode gets one item with one choice, on a row of its own: mode 4 puts its choice at y 5.
    // No two choices share a place.
    for (int mode = KEY_MODE_FIRST; mode <= KEY_MODE_LAST; ++mode)
        markup += "<MODE id=\"" + std::to_string(mode) + "\"><ITEM id=\"1\"><CHOICE x=\"1\" y=\"" +
                  std::to_string(mode + 1) + "\">A</CHOICE></ITEM></MODE>";
    zembrik::test::writeText("db/GenericTemplatesData.xml", "<a><b><GenericTemplate><TID>1</TID><TEMPLATE_XML>" +
                                                                markup + "</TEMPLATE_XML></GenericTemplate></b></a>");
    GenericTemplateDB templates;
    ASSERT_TRUE(templates.load("db/GenericTemplatesData.xml", layouts));
    ASSERT_EQ(templates.count, 1);
    const answer_key* key = templates.first->key;
    // One item for each mode must have come through the conversion. The loop below walks only the
    // items that exist, so a dropped mode would otherwise go unnoticed.
    ASSERT_EQ(key->itemCount, KEY_MODE_LAST - KEY_MODE_FIRST + 1);

    for (const answer_key_item* item = key->firstItem; item; item = item->next) {
        const answer_key_choice* choice = item->firstChoice;
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->type, zembrikChoiceTypeOfMode(item->mode)) << item->mode;

        // A fresh database for each item holds a single track, so a hit can only come from this
        // item's own choice type.
        TracksDB tracks;
        pix_track* track = tracks.createRecord();
        track->choice = AnswerKeyDB::copyChoice(AnswerKeyDB::newChoice(), choice);
        tracks.add(track);
        // Searched with the item's own mode, attachment and number, and compared by pointer below:
        // the very track added above must come back.
        const pix_track* found =
            tracks.findTrackForItem(item->mode, item->attachedMode, item->attachedItem, item->number, nullptr);
        // Mode 16 has no mark type: its choices stay untyped and unsearched.
        if (item->mode == KEY_MODE_QUESTION_AUC)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, track) << item->mode;
    }
}
