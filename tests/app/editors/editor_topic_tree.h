#pragma once
// The small curriculum tree (id 5) that the topic pairing tests pair with:
// 8. Sınıf > Matematik > Üslü İfadeler > Bilimsel gösterim (4) and Negatif
// üsler (7), and a root "Diğer" (6); grade 10.

#include "app/model/topic_fixtures.h"
#include "model/list_registry.h"

namespace zembrik::test {

inline constexpr int kCurriculumTreeId = 5;

inline TopicTree* AddCurriculumTree(ListRegistry& lists)
{
    TopicTree* t = MakeTree(
        kCurriculumTreeId,
        {Outline{
             1,
             u"8. Sınıf",
             {Outline{
                 2,
                 u"Matematik",
                 {Outline{3, u"Üslü İfadeler", {Outline{4, u"Bilimsel gösterim"}, Outline{7, u"Negatif üsler"}}}}}}},
         Outline{6, u"Diğer"}});
    t->ItemName = u"Müfredat";
    t->firstRoot->Grade = 10;
    t->firstRoot->firstChild->Grade = 10;
    AppendTopicTree(lists, t);
    return t;
}

} // namespace zembrik::test
