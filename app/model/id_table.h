#pragma once
// Records by id in one flat table: a page's look-ups of a large roll find a
// record with one probe into contiguous memory, where a node per id would
// scatter ten thousand small blocks over the heap.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zembrik {

// Keyed by a record's int id, or by a wider key (a group's id and section).
template <class T, class Key = int>
class IdTable {
public:
    // Room for `count` ids without growing.
    void reserve(std::size_t count)
    {
        if (count * 2 > slots_.size()) rehash(std::bit_ceil(count * 2));
    }

    // Keeps the first record of an id, as a walk of a list from its head
    // finds it; a null record is never kept.
    void emplace(Key id, T* record)
    {
        if (record == nullptr) return;
        Slot& slot = roomFor(id);
        if (slot.record != nullptr) return;
        slot = {id, record};
        ++size_;
    }

    // Gives the id `record` in place of the one it held (a new id is kept as
    // by emplace); a null record is never kept.
    void assign(Key id, T* record)
    {
        if (record == nullptr) return;
        Slot& slot = roomFor(id);
        if (slot.record == nullptr) ++size_;
        slot = {id, record};
    }

    // Null when the id has no record.
    T* find(Key id) const
    {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = start(id);; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (slot.record == nullptr) return nullptr;
            if (slot.id == id) return slot.record;
        }
    }

    std::size_t size() const { return size_; }

private:
    struct Slot {
        Key id = 0;
        T* record = nullptr;
    };

    std::size_t mask() const { return slots_.size() - 1; }
    // Ids of a roll are often consecutive and asked in that order: a run of
    // kRun neighbours shares a few cache lines, and a multiplier spreads the
    // runs so that ids a table size apart do not queue behind each other.
    static constexpr unsigned kRunBits = 4;
    std::size_t start(Key id) const
    {
        if constexpr (sizeof(Key) > sizeof(std::uint32_t)) {
            const std::uint64_t mixed = static_cast<std::uint64_t>(id) * std::uint64_t{0x9e3779b97f4a7c15};
            return static_cast<std::size_t>(mixed >> 32) & mask();
        } else {
            const std::uint32_t u = static_cast<std::uint32_t>(id);
            const std::uint64_t mixed = (u >> kRunBits) * std::uint64_t{0x9e3779b97f4a7c15};
            return (static_cast<std::size_t>(mixed >> 32) << kRunBits | (u & ((1u << kRunBits) - 1))) & mask();
        }
    }
    Slot& probe(Key id)
    {
        for (std::size_t i = start(id);; i = (i + 1) & mask()) {
            Slot& slot = slots_[i];
            if (slot.record == nullptr || slot.id == id) return slot;
        }
    }
    // The id's slot, with room made first for one more id.
    Slot& roomFor(Key id)
    {
        if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        return probe(id);
    }
    void rehash(std::size_t count)
    {
        std::vector<Slot> old(count);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.record != nullptr) probe(slot.id) = slot;
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

} // namespace zembrik
