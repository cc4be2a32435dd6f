#pragma once
// Reading optical-reader text files into the database: the catalogue layout
// (exams named by the lines, or the selected exam and school), the own-exam
// layout and the second reader's UTF-16 layout. Each known student's line
// becomes or updates the student's sheet in the exam's first instance.
// Line ends count in the length tests but are never answers; positions
// past a line's end are blanks.

#include "model/exam_records.h"
#include "model/roster_records.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace zembrik {

struct ListRegistry;

struct OpticalReadContext {
    // Seconds since 1970, and the date-time text of a new instance.
    std::uint32_t now = 0;
    std::u16string instanceTimeText;
    // The sittings selected in the window: an exam's lines go to its
    // selected sitting, else to its first.
    ExamInstance* selectedInstance = nullptr;
    ExamInstance* selectedMyInstance = nullptr;
};

struct OpticalReadResult {
    bool opened = false;
    // The own-exam layout stopped at a line without a known school.
    bool stopped = false;
    int linesStored = 0;
    // Lines set aside, by why: no such exam or school, no such student, a
    // student of another grade than the selected exam's, a blank line for a
    // pupil whose earlier answers it would have wiped.
    int noExam = 0;
    int noStudent = 0;
    int otherGrade = 0;
    int blankKept = 0;
    // The exam and school the file's last line named (both known), for the
    // row selection after the file.
    Exam* lastExam = nullptr;
    School* lastSchool = nullptr;
    std::set<ExamInstance*> touched;
    // Lines (from 1) set aside because their number names more than one
    // student of their school.
    std::vector<int> sharedNumberLines;
};

// The catalogue layout's reader for lines already decoded. `selectedExam`
// and `selectedSchool` set: the reader into the selected exam (grade check,
// fields of 20 or 40 by the line's length); null: the exams the lines name.
void ReadCatalogueOpticalLines(ListRegistry& lists, const std::vector<std::u16string>& lines,
                               const OpticalReadContext& context, Exam* selectedExam, School* selectedSchool,
                               OpticalReadResult& result);
void ReadMyExamOpticalLines(ListRegistry& lists, const std::vector<std::u16string>& lines,
                            const OpticalReadContext& context, Exam* myExam, OpticalReadResult& result);
void ReadOpticalLines2(ListRegistry& lists, const std::vector<std::u16string>& lines, const OpticalReadContext& context,
                       OpticalReadResult& result);

// The status naming the lines set aside for a shared student number.
std::u16string SharedNumberLinesText(std::u16string_view fileName, const std::vector<int>& lines);

// The files: the first two as the exports' encoding rule reads them
// (DecodeOpticalFileLines), the second reader's in UTF-16.
OpticalReadResult ReadCatalogueOpticalFile(ListRegistry& lists, const std::filesystem::path& path,
                                           const OpticalReadContext& context, Exam* selectedExam = nullptr,
                                           School* selectedSchool = nullptr);
OpticalReadResult ReadMyExamOpticalFile(ListRegistry& lists, const std::filesystem::path& path,
                                        const OpticalReadContext& context, Exam* myExam);
OpticalReadResult ReadOpticalFile2(ListRegistry& lists, const std::filesystem::path& path,
                                   const OpticalReadContext& context);

} // namespace zembrik
