#pragma once
// Intrusive doubly linked lists of plain records. A record carries its own
// next/prev links and sits in at most one list; the list owns it. The list
// descriptors are plain data too: the program's lists are walked directly
// (head to tail through next) and several descriptors may alias one chain.

#include <cstdint>

namespace zembrik {

// A global list: head, tail, cursor and count.
template <class T>
struct RecordList {
    T* head = nullptr;
    T* tail = nullptr;
    T* cursor = nullptr;
    int count = 0;

    bool empty() const { return head == nullptr; }
};

// A list that hangs inside a record: the same without a cursor.
template <class T>
struct ChildList {
    int count = 0;
    T* head = nullptr;
    T* tail = nullptr;

    bool empty() const { return head == nullptr; }
};

// Links a fresh (unlinked, zero-linked) record at the tail.
template <class L, class T>
void LinkAtTail(L& list, T* record)
{
    ++list.count;
    if (list.head == nullptr) {
        list.head = record;
        list.tail = record;
    } else {
        list.tail->next = record;
        record->prev = list.tail;
        list.tail = record;
    }
}

// Links `record` in front of `before`, which is a member of the list.
template <class L, class T>
void LinkBefore(L& list, T* before, T* record)
{
    ++list.count;
    record->next = before;
    record->prev = before->prev;
    if (before->prev != nullptr)
        before->prev->next = record;
    else
        list.head = record;
    before->prev = record;
}

// Takes a member out of the list without freeing it; its links are cleared,
// so it can join another list as a fresh record.
template <class L, class T>
void Unlink(L& list, T* record)
{
    if (record == list.head) {
        list.head = record->next;
        if (list.head != nullptr)
            list.head->prev = nullptr;
        else
            list.tail = nullptr;
    } else if (record == list.tail) {
        list.tail = record->prev;
        if (list.tail != nullptr)
            list.tail->next = nullptr;
        else
            list.head = nullptr;
    } else {
        record->prev->next = record->next;
        record->next->prev = record->prev;
    }
    record->next = nullptr;
    record->prev = nullptr;
    --list.count;
}

// Frees every record with `freeOne` and empties the descriptor.
template <class L, class F>
void FreeAll(L& list, F freeOne)
{
    auto* r = list.head;
    while (r != nullptr) {
        auto* next = r->next;
        freeOne(r);
        r = next;
    }
    list = L{};
}

// The records FindFirst has stepped over on this thread in the program's
// lists and in a sitting's sheets and statistics. A walk of the roll per row
// or per group is what makes a large page slow: a test reads this to see
// that a page looks its rows up through an index.
inline thread_local std::uint64_t rollWalkSteps = 0;

template <class L>
inline constexpr bool kRollList = false;
template <class T>
inline constexpr bool kRollList<RecordList<T>> = true;

template <class L, class P>
auto* FindFirst(const L& list, P match)
{
    std::uint64_t steps = 0;
    auto* r = list.head;
    for (; r != nullptr; r = r->next) {
        ++steps;
        if (match(*r)) break;
    }
    if constexpr (kRollList<L>) rollWalkSteps += steps;
    return r;
}

} // namespace zembrik
