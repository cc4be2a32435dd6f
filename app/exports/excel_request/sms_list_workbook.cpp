/*
 * Produces the SMS list in two forms from the same ordering: frames for the page and one workbook
 * per school. Both makers index the sitting once, let ForEachRequestSchool supply each school's
 * students, and sort them with SMSListOrder, so page and file agree. The workbook is filled
 * straight from list rows by WriteSMSListSheet rather than from report frames.
 */
#include "exports/excel_request/sms_list_workbook.h"

#include "exports/excel_request/request_workbooks.h"

#include "model/current_selections.h"
#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/text_helpers.h"
#include "model/ui_text_tables.h"
#include "platform/workbook.h"
#include "report_model/record_index.h"
#include "report_model/score_list_pages.h"
#include "report_model/score_lists.h"
#include "report_model/sms_list.h"

namespace zembrik {

void WriteSMSListSheet(Worksheet& sheet, const ListRegistry& lists, const Exam& exam, const ExamInstance* instance,
                       const std::vector<int>& studentIds, const RecordIndex* index)
{
    // Bold covers a fixed 24 columns, however many titles the exam yields.
    sheet.range(1, 1, 1, 24).setBold(true);
    const std::vector<std::u16string> titles = SMSListTitles(exam);
    for (std::size_t c = 0; c < titles.size(); ++c) sheet.cell(1, static_cast<int>(c) + 1).setText(titles[c]);
    int row = 2;
    for (const std::vector<SMSListCell>& cells : SMSListRows(lists, exam, instance, studentIds, index)) {
        // The position in the row decides the column, so an Empty cell still takes its place and
        // the values after it stay under their titles.
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const SMSListCell& v = cells[c];
            Range cell = sheet.cell(row, static_cast<int>(c) + 1);
            switch (v.kind) {
            case SMSListCell::Kind::Text:
                cell.setText(v.text);
                break;
            case SMSListCell::Kind::Integer:
                cell.setInteger(static_cast<int>(v.value));
                break;
            case SMSListCell::Kind::Number:
                // Numbers with the look the list had as text, so a spreadsheet sorts them.
                cell.setNumber(v.value);
                // Negative decimals mean that no number format is set; 0 is a real setting and
                // shows whole numbers.
                if (v.decimals >= 0) cell.setDecimals(v.decimals);
                break;
            case SMSListCell::Kind::Empty:
                break;
            }
        }
        ++row;
    }
}

std::vector<int> SMSListOrder(const RequestPdfContext& context, const RecordIndex& index,
                              const std::vector<int>& studentIds, int scoreType)
{
    // Type 3 sorts by score whether or not a school is current. Type 0 does so only without a
    // current school, and a type such as 7 keeps the collected order.
    const bool noSchool = context.current == nullptr || context.current->CurrentSchool == nullptr;
    const bool byScore = (scoreType >= 1 && scoreType <= 5) || (scoreType == 0 && noSchool);
    return OrderStudentsByScore(index, studentIds, scoreType, byScore);
}

std::vector<FrameModel> SMSListFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                      const ReportRequest& request, int top)
{
    std::vector<FrameModel> frames;
    if (exam->answerKeys.head == nullptr) return frames;
    const ListRegistry& lists = *context.population.lists;
    // One index of the sitting serves the schools' walk, their order and rows.
    RequestPdfContext indexed = context;
    indexed.population.index = IndexFor(context.population.index, lists, instance);
    // This reference leads into the index held by `indexed`, so that local copy has to stay alive
    // through the whole walk.
    const RecordIndex& index = *indexed.population.index;
    ForEachRequestSchool(indexed, request.SchoolSel, [&](int id, const std::vector<int>& students) {
        const std::vector<int> ordered = SMSListOrder(context, index, students, request.ScoreType);
        FrameModel& f =
            frames.emplace_back(FillSMSListFrame(lists, *exam, instance, index.school(id), ordered, 0, top, &index));
        f.keepRequest(request);
        // `top` is the function's own by-value parameter, used as a running position: a list at
        // 100 with height 240 puts the next school's list at 340.
        top += f.h;
    });
    return frames;
}

std::vector<ExportOutcome> MakeSMSListWorkbooks(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                const ReportRequest& request)
{
    std::vector<ExportOutcome> files;
    if (exam->answerKeys.head == nullptr) return files;
    const ListRegistry& lists = *context.population.lists;
    const std::u16string title = GetText("NoForm", "ReportItems", 44);
    RequestPdfContext indexed = context;
    indexed.population.index = IndexFor(context.population.index, lists, instance);
    const RecordIndex& index = *indexed.population.index;
    ForEachRequestSchool(indexed, request.SchoolSel, [&](int id, const std::vector<int>& students) {
        const std::vector<int> ordered = SMSListOrder(context, index, students, request.ScoreType);
        // No title frame opens a sheet here, so the body adds its own and ignores the frames,
        // which are passed as an empty list. It captures locals by reference, including this
        // school's `ordered`, and must therefore be run before the lambda around it returns.
        const auto body = [&](ExcelRun& run, const std::vector<const FrameModel*>&) {
            Worksheet& sheet = run.addSheet();
            SetUpSheetFont(sheet, 10, 15);
            SetMargins(sheet, {0.14, 0.7, 0.1, std::nullopt});
            WriteSMSListSheet(sheet, lists, *exam, instance, ordered, &index);
        };
        files.push_back(
            WriteRequestWorkbook(context, {}, RequestWorkbookFileName(title, RequestNow(context), id), body));
    });
    return files;
}

} // namespace zembrik
