/*
 * Exercises the registry's lists for form masks, change rectangles and change labels: records are
 * appended, found again by their keys, and cleared or replaced as a whole. Lookups for masks and
 * changes also take a template kind, and the ready kind finds nothing even when the keys match.
 */
#include "model/form_masks.h"
#include "model/list_registry.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// Takes plain ints so the calls need no casts; type is narrowed to eight bits and must fit them.
FormChange* Change(int tid, int cid, int x0, int x1, int y0, int y1, int type)
{
    FormChange* c = NewFormChange();
    *c = FormChange{tid, cid, x0, x1, y0, y1, static_cast<std::int8_t>(type), 0};
    return c;
}

TEST(FormMasks, MasksAndTheReadyTemplateKind)
{
    ListRegistry r;
    FormMask* m = NewFormMask();
    *m = FormMask{1, 4, 12, 3};
    AppendFormMask(r, m);
    // Kinds 0 and 3 find the same mask, so apart from the ready kind the value does not select
    // between masks here.
    EXPECT_EQ(FindFormMask(r, 0, 1, 4, 12), m);
    EXPECT_EQ(FindFormMask(r, 3, 1, 4, 12), m);
    EXPECT_EQ(FindFormMask(r, kReadyTemplateKind, 1, 4, 12), nullptr);
    EXPECT_EQ(FindFormMask(r, 0, 1, 4, 13), nullptr);
    ClearFormMasks(r);
    EXPECT_EQ(r.FormMasks.count, 0);
    EXPECT_EQ(FindFormMask(r, 0, 1, 4, 12), nullptr);
}

TEST(FormMasks, ChangeRectanglesIncludeTheirBordersAndTheFirstWins)
{
    ListRegistry r;
    FormChange* first = Change(1, 2, 10, 20, 5, 8, 0);
    FormChange* overlapping = Change(1, 2, 15, 30, 0, 9, 1);
    AppendFormChange(r, first);
    AppendFormChange(r, overlapping);
    struct Case {
        int x, y;
        FormChange* found;
    };
    // The first rectangle covers x 10 to 20 and y 5 to 8, borders included, so (20, 8) hits it and
    // (21, 8) only the second. (16, 6) lies in both and goes to the one appended first.
    for (Case c : {Case{10, 5, first}, Case{20, 8, first}, Case{9, 5, nullptr}, Case{10, 4, nullptr},
                   Case{21, 8, overlapping}, Case{30, 9, overlapping}, Case{31, 9, nullptr}, Case{16, 6, first}})
        EXPECT_EQ(FindFormChange(r, 0, 1, 2, c.x, c.y), c.found) << c.x << "," << c.y;
    EXPECT_EQ(FindFormChange(r, kReadyTemplateKind, 1, 2, 16, 6), nullptr);
    EXPECT_EQ(FindFormChange(r, 0, 1, 3, 16, 6), nullptr);

    RecordList<FormChange> fresh;
    LinkAtTail(fresh, Change(9, 9, 0, 0, 0, 0, 0));
    // The records move over from fresh, which ends up empty, and the registry's former changes are
    // gone.
    ReplaceFormChanges(r, fresh);
    EXPECT_TRUE(fresh.empty());
    EXPECT_EQ(r.FormChanges.count, 1);
    EXPECT_EQ(FindFormChange(r, 0, 1, 2, 16, 6), nullptr);
}

TEST(FormMasks, LabelsFoundAgainByTheirFourKeys)
{
    ListRegistry r;
    // A reload applies the same label data twice: update in place.
    for (int round = 0; round < 2; ++round) {
        for (int lbl : {-3, 5, 120}) {
            // Round 0 finds nothing and appends three labels. Round 1 finds each of them and only
            // sets the font size to 11, so the count stays at 3.
            ChangeLabel* l = FindChangeItem(r, 1, 7, static_cast<std::int8_t>(lbl), 1);
            if (l == nullptr) {
                l = NewChangeItem();
                l->TID = 1;
                l->CID = 7;
                l->LBLID = static_cast<std::int8_t>(lbl);
                l->TYPE = 1;
                AppendChangeItem(r, l);
            }
            l->FONTSZ = 10 + round;
        }
    }
    EXPECT_EQ(r.ChangeLabels.count, 3);
    EXPECT_EQ(FindChangeItem(r, 1, 7, -3, 1)->FONTSZ, 11);
    EXPECT_EQ(FindChangeItem(r, 1, 7, -3, 0), nullptr);
    FreeOnlineContacts(r);
    // The second call shows that freeing an already empty list is allowed.
    FreeOnlineContacts(r);
    EXPECT_TRUE(r.OnlineContacts.empty());
}

} // namespace
} // namespace zembrik
