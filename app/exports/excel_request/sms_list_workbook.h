#pragma once
// The SMS list (kind 25): on the page, and per school a workbook of one row per student with
// an answer sheet: roster data, the student's and the parent's phone numbers
// as digits, the exam's names and the student's counts, net, success rate
// and score (six scores on exams of the four-test national format). Row 1
// holds the column titles; there is no title block.

#include "exports/pdf_request/request_pdf_run.h"

#include <vector>

namespace zembrik {

struct ListRegistry;
class RecordIndex;
class Worksheet;

// The title row and one row per student of `studentIds`, in that order;
// students without an answer sheet or roster record get no row.
void WriteSMSListSheet(Worksheet& sheet, const ListRegistry& lists, const Exam& exam, const ExamInstance* instance,
                       const std::vector<int>& studentIds, const RecordIndex* index = nullptr);

// The rows' order: highest score of the request's type first for score
// types 1-5, and for 0 when no school is current; else the collected order.
std::vector<int> SMSListOrder(const RequestPdfContext& context, const RecordIndex& index,
                              const std::vector<int>& studentIds, int scoreType);

// The page of the request: per school the selector picks (as the
// workbooks), its list in the workbook's order, one below the other from
// `top`; nothing for an exam without an answer key.
std::vector<FrameModel> SMSListFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                      const ReportRequest& request, int top);

// One file per school the request's school selector picks (a school picked
// alone even without students); nothing for an exam without an answer key.
std::vector<ExportOutcome> MakeSMSListWorkbooks(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                const ReportRequest& request);

} // namespace zembrik
