#pragma once
// The answer lists' frames: per chunk of at most 25 questions of a section a
// header with the question numbers and key letters (class and school
// form), and one row per student with the marks coloured right, wrong or
// blank (class and school form).

#include "report_model/frame_model.h"
#include "report_model/key_readings.h"

#include "model/exam_records.h"
#include "model/list_registry.h"

#include <string>

namespace zembrik {

// The question range of one answer-list frame.
struct AnswerChunk {
    int first = 0, last = 0; // 1-based within the section
    int sectionId = 0;
    int base = 0;    // questions of the sections before it
    int booklet = 0; // 0: every booklet
};

// Chunks of at most 25 questions of a section of n questions: (1, 25),
// (26, 50), ... (start, n).
std::vector<std::pair<int, int>> QuestionChunks(int n);

// The running question number of question n of a section: n plus the
// questions of the sections before the first whose id is not below it.
int QuestionOffset(const Exam* exam, int sectionId, int n);

// The question detail a click on header column `column` (1-50) asks for:
// its running number, 0 when the column is hidden or disabled.
int HeaderClickQuestion(const FrameModel& header, const Exam* exam, int column);

// Headers: `groupId` is the class (class form) or school (school form).
FrameModel FillClassTextFrame(const Exam* exam, int classId, const ReportRequest& request, int left, int top,
                              const AnswerChunk& chunk, const std::u16string& sectionName, int userType = 0);
FrameModel FillSchoolTextFrame(const Exam* exam, int schoolId, const ReportRequest& request, int left, int top,
                               const AnswerChunk& chunk, const std::u16string& sectionName, int userType = 0);

// Rows. A sheet without a booklet is marked by the one it reads as, and
// stays as read; the cells of a sheet whose booklet has no key stay empty. `readings`
// (null: none) is shared by the rows of one list. `cls` is the pupil's class
// (null shows "-"), looked up by the caller, who lists many rows.
FrameModel FillClassItemsFrame2(const Exam* exam, const Student& student, Scan* sheet, int instanceId,
                                const ReportRequest& request, int left, int top, const AnswerChunk& chunk,
                                KeyReadings* readings = nullptr);
FrameModel FillSchoolItemsFrame2(const Class* cls, const Exam* exam, const Student& student, Scan* sheet,
                                 int instanceId, const ReportRequest& request, int left, int top,
                                 const AnswerChunk& chunk, KeyReadings* readings = nullptr);

// "first last", cut to 29 characters and " ..." from 29 characters on.
std::u16string AnswerListName(const Student& student);

} // namespace zembrik
