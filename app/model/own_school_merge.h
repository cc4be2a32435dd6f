#pragma once
// The downloaded own school replaces the own-school lists kind by kind; a
// kind with nothing staged stays. The id counters keep their values, and
// while the working lists stand for the own lists they show the new records
// at once. Then the database file is written. UI thread.

#include "model/download_merges.h"

namespace zembrik {

// `context.beforeRosterReplace` runs with the kinds about to be replaced,
// before anything is freed. Result 1; 2 when `context.confirmShrink` said no;
// 3 when the backup or the file was not written. Unless 1 or 3 after the
// backup, nothing changed and the staged records are dropped.
DownloadMergeResult ReplaceMySchoolLists(ListRegistry& r, const DownloadMergeContext& context);

} // namespace zembrik
