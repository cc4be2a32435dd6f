#pragma once
// The SMS list (kind 25): one row per student with an answer sheet: roster
// data, the student's and the parent's phone numbers as digits, the exam's
// names and the student's counts, net, success rate and score (six scores
// on exams of the four-test national format). The workbook, the page and
// its PDF all take their cells from SMSListRows.

#include "report_model/frame_model.h"

#include <string>
#include <vector>

namespace zembrik {

class RecordIndex;

struct Exam;
struct ExamInstance;
struct ListRegistry;
struct School;

struct SMSListCell {
    enum class Kind { Empty, Text, Integer, Number };
    Kind kind = Kind::Empty;
    std::u16string text; // a Text's words; a Number's shown text when one rule gives it
    double value = 0;
    int decimals = -1; // a Number's shown decimals; -1: as it comes
};

// The columns the exam's list has: 18, or 23 on the four-test format.
int SMSListColumns(const Exam& exam);
// The column titles ("NoForm", "ExcelColumnsForSMSList", n), in column order.
std::vector<std::u16string> SMSListTitles(const Exam& exam);
// One row per student of `studentIds` with an answer sheet and a roster
// record, in that order; each row holds SMSListColumns cells. A page of
// many schools passes its one index of the sitting; without one, one is made.
std::vector<std::vector<SMSListCell>> SMSListRows(const ListRegistry& lists, const Exam& exam,
                                                  const ExamInstance* instance, const std::vector<int>& studentIds,
                                                  const RecordIndex* index = nullptr);
// What a cell shows: numbers with their decimals, in every locale.
std::u16string SMSListCellText(const SMSListCell& cell);

// One school's list on the page: its name over a grid of the titles and the
// rows. The grid "SMSListGrid" is as wide as its texts.
FrameModel FillSMSListFrame(const ListRegistry& lists, const Exam& exam, const ExamInstance* instance,
                            const School* school, const std::vector<int>& studentIds, int left, int top,
                            const RecordIndex* index = nullptr);

} // namespace zembrik
