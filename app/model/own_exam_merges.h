#pragma once
// The merges of downloaded own exams into the own-exam list, matched by the
// service's GlobalID: the full merge updates and adds exams with their
// sheets; the narrow merge only updates exams that exist here. Both empty
// the staging list and write the database file. UI thread.

#include "model/download_merges.h"

namespace zembrik {

// The merge in memory, full or narrow; the staging list is emptied. Throws
// (and keeps the staged exams) when no own exam id is left.
void MergeStagedMyExams(ListRegistry& r, bool full);

// The staged exams update the own exams of their GlobalID (a GlobalID below
// 1 matches none) or become new own exams; sheets are merged per student.
DownloadMergeResult MergeDownloadedMyExams(ListRegistry& r, const DownloadMergeContext& context);

// Only own exams that exist here take the staged definition and time; their
// sheets stay as they are.
DownloadMergeResult UpdateExistingMyExams(ListRegistry& r, const DownloadMergeContext& context);

} // namespace zembrik
