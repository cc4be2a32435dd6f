#pragma once
// The texts with which an own exam goes to the web service: the whole
// definition in every chunk, the sheets of one instance cut into chunks of
// the upload size, each text also kept in the log folder. And the test
// whether the service's copy, just staged, differs from the local exam.

#include "model/list_registry.h"
#include "model/store_status.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

struct OwnExamUpload {
    // UTF-8 texts in chunk order; empty when building failed.
    std::vector<std::string> texts;
    // The sendable sheets plus one for the exam itself.
    int itemCount = 1;
    // A failed file copy fails the whole build, and then nothing is sent.
    StoreResult result = StoreResult::success();
};

// Chunk `seq` of `total` with the sheets [size * (seq - 1), size * seq) of
// `sheets` (the sendable sheets of `instance`, in list order).
std::string BuildMyExamChunk(const Exam& exam, bool forceUnlock, int chunkSize, int total, int seq,
                             const ExamInstance* instance, const std::vector<const Scan*>& sheets);

// The sheets that go are the results upload's (UploadingScans), of every
// school. `chunkSize` 0 or below acts as 150 and is stored back (only with
// an instance). Each text is written to "ExamResults_<seq>_<total>.xml" in
// `logFolder`, for the user's eyes only.
OwnExamUpload BuildMyExamChunks(const ListRegistry& r, const Exam& exam, bool forceUnlock, const ExamInstance* instance,
                                int& chunkSize, const std::filesystem::path& logFolder);

// True when the first staged exam is the service's copy of `exam` (same
// GlobalID) and differs from it in a compared field.
bool MyExamDiffersFromDownload(const ListRegistry& r, const Exam& exam);

} // namespace zembrik
