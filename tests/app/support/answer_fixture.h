#pragma once
// The answer reports' data: the "answer-reports" preset scored, its two
// exams (order maps; booklets keyed apart) and the inputs a builder takes
// when the window's current exam is one of them; a text set with format
// texts for the question detail's groups.

#include "app/support/report_fixture.h"

#include "report_model/answer_reports.h"

namespace zembrik {

struct AnswerData {
    ReportData base;
    Exam* mapped = nullptr; // booklets A-D through order maps
    ExamInstance* mappedInstance = nullptr;
    Exam* apart = nullptr; // SUC set, booklet C without a key
    ExamInstance* apartInstance = nullptr;
};
AnswerData GenerateAnswerData();

// Every school beside the school selector, no current school or class.
AnswerReportInputs InputsFor(const Exam* exam, const ExamInstance* instance);

// Texts: ("QuestionDetailReport","ListColumn",n) reads "G<n>" followed by
// its values' conversions; every other text the reports read is a marker.
std::shared_ptr<TextTableSet> InstallAnswerTexts();

// Plain recounting helpers, written apart from the code under test.
const AnswerKey* KeyWithSet(const Exam* exam, int set);
int MappedPosition(const AnswerKey& key, int questionOfA);
// 0 empty, 1 right, 2 wrong: trimmed, without regard to letter case.
int JudgeFib(const Scan* sheet, const Fib& question);
// The percent credit of a mark from the item's "a,b,c,d,e" list.
int Credit(const Essay& essay, char16_t mark);
// prefix followed by a number (kept off operator+ on a temporary).
std::string Cat(const char* prefix, long long n, const char* suffix = "");
std::vector<const FrameModel*> OfClass(const std::vector<FrameModel>& frames, const std::string& cls);

} // namespace zembrik
