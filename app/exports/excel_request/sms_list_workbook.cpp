#include "exports/excel_request/sms_list_workbook.h"

#include "exports/excel_request/request_workbooks.h"

#include "model/current_selections.h"
#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/text_helpers.h"
#include "model/ui_text_tables.h"
#include "platform/workbook.h"
#include "report_model/score_list_pages.h"
#include "report_model/score_lists.h"

namespace zembrik {

namespace {

constexpr int kNationalFormat = 2;

// The first score's decimals follow the exam's scoring.
int FirstScoreDecimals(const Exam& exam)
{
    if (exam.Evaluation == 0) return 2;
    if (exam.Evaluation == 1 || exam.Evaluation == 8) return 4;
    return 3;
}

void WriteTitles(Worksheet& sheet, bool national)
{
    sheet.range(1, 1, 1, 24).setBold(true);
    const auto title = [](int n) { return GetText("NoForm", "ExcelColumnsForSMSList", n); };
    for (int n = 0; n <= 16; ++n) sheet.cell(1, n + 1).setText(title(n));
    if (!national) {
        sheet.cell(1, 18).setText(title(17));
        return;
    }
    for (int n = 18; n <= 23; ++n) sheet.cell(1, n).setText(title(n));
}

void WriteFigures(Worksheet& sheet, int row, const Exam& exam, const EvalSect& s)
{
    const int questions = s.Correct + s.Wrong + s.Empty;
    sheet.cell(row, 12).setInteger(questions);
    sheet.cell(row, 13).setInteger(s.Correct);
    sheet.cell(row, 14).setInteger(s.Wrong);
    sheet.cell(row, 15).setInteger(s.Empty);
    sheet.cell(row, 16).setNumber(s.Net);
    // Numbers with the look the list had as text, so a spreadsheet sorts them.
    if (questions >= 1) sheet.cell(row, 17).setNumber(s.Net * 100.0 / questions).setDecimals(2);
    sheet.cell(row, 18).setNumber(s.Score[0]).setDecimals(FirstScoreDecimals(exam));
    if (exam.Evaluation != kNationalFormat) return;
    for (int k = 1; k < kScoreTypes; ++k) sheet.cell(row, 18 + k).setNumber(s.Score[k]).setDecimals(3);
}

} // namespace

void WriteSMSListSheet(Worksheet& sheet, const ListRegistry& lists, const Exam& exam, const ExamInstance* instance,
                       const std::vector<int>& studentIds)
{
    WriteTitles(sheet, exam.Evaluation == kNationalFormat);
    int row = 2;
    for (int sid : studentIds) {
        const Student* student = FindStudent(lists, sid);
        if (FindScan(instance, sid) == nullptr || student == nullptr) continue;
        if (const School* school = FindSchool(lists, student->ScID))
            sheet.cell(row, 1).setText(StripBracketPrefix(school->Name.view()));
        if (const Class* cls = FindClass(lists, student->CID)) sheet.cell(row, 2).setText(cls->ClassName.str());
        sheet.cell(row, 3).setInteger(student->ZembrikID);
        sheet.cell(row, 4).setText(student->Name.str());
        sheet.cell(row, 5).setText(student->Last.str());
        sheet.cell(row, 6).setText(DigitsOnly(student->SMSID.view()));
        sheet.cell(row, 7).setText(student->PName.str());
        sheet.cell(row, 8).setText(student->PLast.str());
        sheet.cell(row, 9).setText(DigitsOnly(student->PSMSID.view()));
        sheet.cell(row, 10).setText(exam.Info.str());
        sheet.cell(row, 11).setText(exam.ExamName.str());
        const Eval* eval = FindEval(instance, student->SID);
        if (eval != nullptr && eval->sections.head != nullptr) WriteFigures(sheet, row, exam, *eval->sections.head);
        ++row;
    }
}

std::vector<int> SMSListOrder(const RequestPdfContext& context, const ExamInstance* instance,
                              const std::vector<int>& studentIds, int scoreType)
{
    const bool noSchool = context.current == nullptr || context.current->CurrentSchool == nullptr;
    const bool byScore = (scoreType >= 1 && scoreType <= 5) || (scoreType == 0 && noSchool);
    return OrderStudentsByScore(*context.population.lists, instance, studentIds, scoreType, byScore);
}

std::vector<ExportOutcome> MakeSMSListWorkbooks(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                const ReportRequest& request)
{
    std::vector<ExportOutcome> files;
    if (exam->answerKeys.head == nullptr) return files;
    const ListRegistry& lists = *context.population.lists;
    const std::u16string title = GetText("NoForm", "ReportItems", 44);
    ForEachRequestSchool(context, request.SchoolSel, [&](int id, const std::vector<int>& students) {
        const std::vector<int> ordered = SMSListOrder(context, instance, students, request.ScoreType);
        const auto body = [&](ExcelRun& run, const std::vector<const FrameModel*>&) {
            Worksheet& sheet = run.addSheet();
            SetUpSheetFont(sheet, 10, 15);
            SetMargins(sheet, {0.14, 0.7, 0.1, std::nullopt});
            WriteSMSListSheet(sheet, lists, *exam, instance, ordered);
        };
        files.push_back(
            WriteRequestWorkbook(context, {}, RequestWorkbookFileName(title, RequestNow(context), id), body));
    });
    return files;
}

} // namespace zembrik
