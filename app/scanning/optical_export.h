#pragma once
// The optical-reader text of an exam instance: one fixed-column answer line
// per sheet, then a short line per fill-in and open-ended answer; lines end
// in "\r\n". Catalogue exams and own exams have their own layouts.

#include "model/exam_records.h"
#include "model/roster_records.h"

#include <ctime>
#include <filesystem>
#include <string>

namespace zembrik {

struct ListRegistry;

// Appends the lines of `instance`'s counted sheets, one a pupil (only
// `school`'s students when given), to `text`; `count` becomes the number of
// answer lines.
std::u16string BuildOpticalExportText(const ListRegistry& lists, std::u16string text, const School* school,
                                      const Exam* exam, const ExamInstance* instance, int& count);
std::u16string BuildMyExamOpticalExportText(const ListRegistry& lists, std::u16string text, const School* school,
                                            const Exam* exam, const ExamInstance* instance, int& count);

// The export file's name: the prefix made a plain name, then the ids and
// the moment. A school id below 0 leaves it out.
std::filesystem::path OpticalExportFileName(std::u16string_view prefix, int schoolId, int examId, const std::tm& now);

} // namespace zembrik
