#pragma once
// The texts with which the own school goes to the web service: schools,
// classes, teachers and students numbered in one running sequence and cut
// into chunks of the upload size, each text also kept in the log folder.

#include "model/list_registry.h"
#include "model/store_status.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

struct SchoolDataLists {
    const RecordList<School>* schools = nullptr;
    const RecordList<Class>* classes = nullptr;
    const RecordList<Teacher>* teachers = nullptr;
    const RecordList<Student>* students = nullptr;
};

struct SchoolDataUpload {
    std::vector<std::string> texts; // UTF-8, chunk order; empty when building failed
    int recordCount = 0;            // every record of the four lists
    StoreResult result = StoreResult::success();
};

// The own-school lists of the registry.
SchoolDataLists MySchoolDataLists(const ListRegistry& r);

// Chunk `seq` of `total`: the records at running positions
// [size * (seq - 1), size * seq). `written` gets their number.
std::string BuildSchoolDataChunk(const SchoolDataLists& lists, int chunkSize, int total, int seq, int& written);

// No records give no text. `chunkSize` 0 or below acts as 150 and is
// stored back. Each text goes to "SchoolData_<seq>_<total>.xml" in
// `logFolder`, for the user's eyes only.
SchoolDataUpload BuildSchoolDataChunks(const SchoolDataLists& lists, int& chunkSize,
                                       const std::filesystem::path& logFolder);

} // namespace zembrik
