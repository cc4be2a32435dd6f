#pragma once
// The downloaded own school replaces the own-school lists kind by kind; a
// kind with nothing staged stays. The id counters keep their values, and
// while the working lists stand for the own lists they show the new records
// at once. Then the database file is written. UI thread.

#include "model/download_merges.h"

#include <vector>

namespace zembrik {

// What replacing the own school by the staged one would take away: the own
// students no staged one takes the place of (by school and number, as a
// roster file replaces them), and the counts of each kind staged, before
// and after.
struct OwnSchoolLoss {
    std::vector<OwnListShrink> counts;
    std::vector<int> lostNumbers;
    // Some own student goes, or some kind would hold fewer records.
    bool any() const;
};

OwnSchoolLoss PlanOwnSchoolReplace(const ListRegistry& r);

// `context.beforeRosterReplace` runs with the kinds about to be replaced,
// before anything is freed. Result 1; 2 when `context.confirmLoss` said no;
// 3 when the backup or the file was not written. Unless 1 or 3 after the
// backup, nothing changed and the staged records are dropped.
DownloadMergeResult ReplaceMySchoolLists(ListRegistry& r, const DownloadMergeContext& context);

} // namespace zembrik
