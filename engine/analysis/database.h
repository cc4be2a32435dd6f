#pragma once
// Intrusive doubly linked list that owns heap records. Every record type
// carries its own `next` and `prev` links; the list only threads them.
// The base destructor frees records shallowly: a list whose records own
// further memory clears itself with its own releaseRecord in its destructor.

#include <new>

namespace zembrik::engine {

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

template <typename T>
class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database() { clearWith(&Database::baseRelease); }

    // Zero-filled record, not yet on the list; null when memory is exhausted.
    virtual T* createRecord() { return new (std::nothrow) T(); }
    virtual void releaseRecord(T* record) { delete record; }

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
        releaseRecord(record);
        return --count;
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
        --count;
        return record;
    }

    void clear()
    {
        T* record = first;
        while (record) {
            T* next = record->next;
            releaseRecord(record);
            record = next;
        }
        first = last = cursor = nullptr;
        count = 0;
    }

    bool isEmpty() const { return first == nullptr && last == nullptr; }

    T* first = nullptr;
    T* last = nullptr;
    T* cursor = nullptr;
    int count = 0;

private:
    static void baseRelease(Database*, T* record) { delete record; }
    void clearWith(void (*release)(Database*, T*))
    {
        T* record = first;
        while (record) {
            T* next = record->next;
            release(this, record);
            record = next;
        }
        first = last = cursor = nullptr;
        count = 0;
    }
};

} // namespace zembrik::engine
