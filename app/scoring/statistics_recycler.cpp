/*
 * Moves an instance's old statistics into one pool per record type by relinking whole lists,
 * without copying a record. Children are always spliced out before their parents, because take()
 * zeroes a parent and would lose the lists it still held.
 */
#include "scoring/statistics_recycler.h"

namespace zembrik {

template <class Group>
void StatisticsRecycler::takeGroup(ChildList<Group>& list, Pool<Group>& pool)
{
    for (Group* g = list.head; g != nullptr; g = g->next) {
        topics_.splice(g->topics);
        sums_.splice(g->subsects);
    }
    // This empties the list, so it has to follow the loop that walks it.
    pool.splice(list);
}

StatisticsRecycler::StatisticsRecycler(ExamInstance* instance)
{
    for (Eval* e = instance->evals.head; e != nullptr; e = e->next) {
        for (EvalSect* s = e->sections.head; s != nullptr; s = s->next) {
            topics_.splice(s->topics);
            subsects_.splice(s->subsects);
        }
        sects_.splice(e->sections);
    }
    evals_.splice(instance->evals);
    takeGroup(instance->evalClasses, classes_);
    takeGroup(instance->evalSchools, schools_);
    takeGroup(instance->evalGenerals, generals_);
}

StatisticsRecycler::~StatisticsRecycler() = default;

void StatisticsRecycler::giveBack(Eval* eval)
{
    for (EvalSect* s = eval->sections.head; s != nullptr; s = s->next) {
        topics_.splice(s->topics);
        subsects_.splice(s->subsects);
    }
    sects_.splice(eval->sections);
    // Wraps the record as a list of one so that splice can append it. Splice clears its next link,
    // so the sheet must not still be chained in another list.
    ChildList<Eval> one;
    one.count = 1;
    one.head = eval;
    one.tail = eval;
    evals_.splice(one);
}

} // namespace zembrik
