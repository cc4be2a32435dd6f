/*
 * Draws revisions from one atomic counter whose first value is 1, so a roster revision of 0 means
 * no change yet.
 */
#include "model/record_revisions.h"

#include <atomic>

namespace zembrik {

namespace {

std::atomic<std::uint64_t> roster{0};

} // namespace

std::uint64_t NextRecordRevision()
{
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

std::uint64_t RosterRevision() { return roster.load(); }

void MarkRosterChanged() { roster.store(NextRecordRevision()); }

} // namespace zembrik
