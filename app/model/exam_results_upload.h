#pragma once
// The texts with which an exam administration's answer sheets go to the web
// service: the sheets in chunks of a fixed size, one ExamResults text per
// chunk, each also kept as "ExamResults_<seq>_<total>.xml" in the log folder.

#include "model/list_registry.h"
#include "model/store_status.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

inline constexpr int kDefaultUploadChunkSize = 150;

class XmlLineWriter;

// One answer sheet as both results uploads send it, catalogue and own
// exams alike: its answers with its fill-in and open-ended answers, which
// the service keeps and hands back with the sheet.
void WriteScanElement(XmlLineWriter& out, const Scan& sheet);

struct ExamResultsUpload {
    // UTF-8 texts in chunk order; empty when building failed.
    std::vector<std::string> texts;
    // The sheets that take part (0 without an instance).
    int count = 0;
    // A failed file copy fails the whole build, and then nothing is sent.
    StoreResult result = StoreResult::success();
};

// The counted sheets of `instance` (one a pupil) whose student is known
// and, with a school, of that school; decided once per build, in sheet-list
// order.
std::vector<const Scan*> UploadingScans(const ListRegistry& r, const School* school, const Exam& exam,
                                        const ExamInstance& instance);

// One chunk's text (sheets [first, first + chunkSize) of `scans`).
std::string BuildExamResultsText(const Exam& exam, const ExamInstance* instance, const std::vector<const Scan*>& scans,
                                 int chunkSize, int total, int seq);

// `chunkSize` is the main window's upload chunk size; 0 or below acts as 150
// and is stored back. Without an instance there is one text without sheets.
ExamResultsUpload BuildExamResultsChunks(const ListRegistry& r, const School* school, const Exam& exam,
                                         const ExamInstance* instance, int& chunkSize,
                                         const std::filesystem::path& logFolder);

} // namespace zembrik
