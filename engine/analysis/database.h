#pragma once
// Intrusive doubly linked list that owns heap records. Every record type
// carries its own `next` and `prev` links; the list only threads them.
// A record is freed with everything it owns by the one releaseOwned overload
// of its type, so the list frees correctly also from its own destructor.
// One record may be lent to a list by another owner: it is linked like the
// others but only unlinked, never freed, by this list.

#include "analysis/engine_records.h"

#include <new>

namespace zembrik::engine {

struct generic_template;

// Frees a chain of records linked by `next`, starting at `head`.
template <typename T>
void deleteChain(T* head)
{
    while (head) {
        T* next = head->next;
        delete head;
        head = next;
    }
}

// Pixel records may sit in a record pool's block: they are freed by
// releasePixels (tracks.h), never deleted here.
void deleteChain(pix_plot* head);
void releaseOwned(pix_plot* record);
// Records that own further memory; every other record is one allocation.
void releaseOwned(answer_key* key);
void releaseOwned(pix_track* track);
void releaseOwned(generic_template* record);
template <typename T>
void releaseOwned(T* record)
{
    delete record;
}

template <typename T>
class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database() { clear(); }

    // Zero-filled record, not yet on the list; null when memory is exhausted.
    virtual T* createRecord() { return new (std::nothrow) T(); }
    // Frees the record with what it owns; a lent record is left to its owner.
    virtual void releaseRecord(T* record)
    {
        if (!record) return;
        if (record == lent_) {
            record->next = record->prev = nullptr;
            lent_ = nullptr;
            return;
        }
        releaseOwned(record);
    }

    int add(T* record)
    {
        ++count;
        if (last) {
            last->next = record;
            record->prev = last;
            last = record;
        } else {
            first = last = record;
        }
        cursor = record;
        return count;
    }

    // The record must be on this list; it is released.
    int remove(T* record)
    {
        unlink(record);
        releaseRecord(record);
        return count;
    }

    // Detaches the first record and hands it to the caller.
    T* popFront()
    {
        T* record = first;
        if (!record) {
            last = cursor = nullptr;
            count = 0;
            return nullptr;
        }
        first = record->next;
        if (first)
            first->prev = nullptr;
        else
            last = nullptr;
        cursor = first;
        record->next = record->prev = nullptr;
        if (record == lent_) lent_ = nullptr;
        --count;
        return record;
    }

    void clear()
    {
        T* record = first;
        first = last = cursor = nullptr;
        count = 0;
        while (record) {
            T* next = record->next;
            releaseRecord(record);
            record = next;
        }
    }

    bool isEmpty() const { return first == nullptr && last == nullptr; }

    // Links `record`, owned elsewhere, right after `anchor` (on this list).
    // A record lent before is unlinked first.
    void lendAfter(T* anchor, T* record)
    {
        unlinkLent();
        record->prev = anchor;
        record->next = anchor->next;
        if (anchor->next)
            anchor->next->prev = record;
        else
            last = record;
        anchor->next = record;
        ++count;
        cursor = record;
        lent_ = record;
    }
    T* lent() const { return lent_; }
    void unlinkLent()
    {
        if (lent_) remove(lent_);
    }

    T* first = nullptr;
    T* last = nullptr;
    T* cursor = nullptr;
    int count = 0;

private:
    void unlink(T* record)
    {
        if (record == first) {
            first = record->next;
            if (first) first->prev = nullptr;
            cursor = nullptr;
        }
        if (record == last) {
            last = record->prev;
            if (last) last->next = nullptr;
            cursor = nullptr;
        }
        if (record->prev && record->next) {
            record->prev->next = record->next;
            record->next->prev = record->prev;
            cursor = record->prev;
        }
        --count;
    }

    T* lent_ = nullptr;
};

} // namespace zembrik::engine
