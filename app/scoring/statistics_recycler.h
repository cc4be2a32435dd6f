#pragma once
// The records of an instance's previous statistics, taken over at the start
// of a run and handed out again, zeroed, as the run makes its new records.
// To the instance this is the same as freeing the old statistics and
// allocating fresh ones; it spares the allocator hundreds of thousands of
// small frees and allocations when an instance is evaluated again. What the
// run does not reuse is freed when the recycler goes.

#include "model/exam_records.h"

namespace zembrik {

class StatisticsRecycler {
public:
    // Empties the instance's four statistics lists; the sheets stay.
    explicit StatisticsRecycler(ExamInstance* instance);
    ~StatisticsRecycler();
    StatisticsRecycler(const StatisticsRecycler&) = delete;
    StatisticsRecycler& operator=(const StatisticsRecycler&) = delete;

    Eval* newEval() { return evals_.take(); }
    EvalSect* newEvalSect() { return sects_.take(); }
    EvalTopic* newEvalTopic() { return topics_.take(); }
    EvalSubSect* newEvalSubSect() { return subsects_.take(); }
    EvalSubSectSum* newEvalSubSectSum() { return sums_.take(); }
    EvalClass* newEvalClass() { return classes_.take(); }
    EvalSchool* newEvalSchool() { return schools_.take(); }
    EvalGeneral* newEvalGeneral() { return generals_.take(); }
    // Takes one sheet's records (its sections and their cells) back, to be
    // handed out again: sheets scored one after another reuse one sheet's
    // records rather than allocate their own.
    void giveBack(Eval* eval);

private:
    // Spare records chained through their own next links, handed out in the
    // order the old lists held them: a run that makes its records in the
    // order of the run before gets them back laid out in memory as that run
    // had them, rather than block by block backwards.
    template <class T>
    struct Pool {
        T* head = nullptr;
        T* tail = nullptr;

        void splice(ChildList<T>& list)
        {
            if (list.head != nullptr) {
                list.tail->next = nullptr;
                if (tail != nullptr)
                    tail->next = list.head;
                else
                    head = list.head;
                tail = list.tail;
            }
            list = ChildList<T>{};
        }
        T* take()
        {
            if (head == nullptr) return new T{};
            T* record = head;
            head = record->next;
            if (head == nullptr) tail = nullptr;
            *record = T{};
            return record;
        }
        ~Pool()
        {
            while (head != nullptr) {
                T* next = head->next;
                delete head;
                head = next;
            }
        }
    };

    template <class Group>
    void takeGroup(ChildList<Group>& list, Pool<Group>& pool);

    Pool<Eval> evals_;
    Pool<EvalSect> sects_;
    Pool<EvalTopic> topics_;
    Pool<EvalSubSect> subsects_;
    Pool<EvalSubSectSum> sums_;
    Pool<EvalClass> classes_;
    Pool<EvalSchool> schools_;
    Pool<EvalGeneral> generals_;
};

} // namespace zembrik
