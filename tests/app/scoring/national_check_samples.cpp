// Writes generated samples of every national kind, SBS, SBS-700 and the grade
// level with our
// results, for national_check.py to recount on its own:
//   national_check_samples <coefficient folder> <output json> [seed]

#include "datagen/datagen.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>

using namespace zembrik;

namespace {

std::string Number(double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

template <class Text>
std::string Quoted(const Text& text)
{
    const std::string utf8 = text.utf8();
    std::string out;
    out.reserve(utf8.size() + 2);
    out.push_back('"');
    for (char c : utf8) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

template <class T>
std::string Array(const T* values, int n)
{
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        if (i > 0) out.push_back(',');
        out.append(Number(values[i]));
    }
    out.push_back(']');
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: national_check_samples <coefficient folder> <output json> [seed]\n");
        return 2;
    }
    std::uint64_t seed = 2024;
    if (argc > 3) std::from_chars(argv[3], argv[3] + std::char_traits<char>::length(argv[3]), seed);

    CoefficientTables tables;
    const CoefficientFilesResult loaded = LoadNationalCoefficientFiles(argv[1], tables);
    for (const CoefficientLoadResult& f : loaded.failures) std::fprintf(stderr, "%s\n", f.message.c_str());
    if (loaded.filesRead != 8 || !loaded.failures.empty()) return 1;

    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    datagen::Generate(lists, {datagen::Preset::National, seed});

    ScoringContext context;
    context.lists = &lists;
    context.tables = &tables;
    context.defaultSectionText = u"Bölüm";
    context.clock = [] { return std::int64_t{1'700'000'000}; };

    std::ofstream out(argv[2]);
    out << "{\"students\":[";
    bool first = true;
    for (const Student* s = lists.Students.head; s != nullptr; s = s->next) {
        const Class* c = FindClass(lists, s->CID);
        out << (first ? "" : ",") << "{\"sid\":" << s->SID << ",\"grade\":" << (c != nullptr ? c->GradeID : -1) << "}";
        first = false;
    }
    out << "],\"exams\":[";
    for (Exam* exam = lists.Exams.head; exam != nullptr; exam = exam->next) {
        ExamInstance* instance = exam->instances.head;
        std::unordered_map<const Scan*, int> setBefore;
        for (const Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next)
            setBefore[sheet] = sheet->Set;
        EvaluateExamInstance(exam, instance, 0, context);

        out << (exam == lists.Exams.head ? "" : ",") << "{\"kind\":" << int(exam->Evaluation)
            << ",\"grade\":" << int(exam->GradeID) << ",\"numwpt\":" << exam->NumWPT << ",\"sections\":[";
        for (const Section* sec = exam->sections.head; sec != nullptr; sec = sec->next)
            out << (sec == exam->sections.head ? "" : ",") << "{\"id\":" << sec->SectionID
                << ",\"questions\":" << sec->NumQS << ",\"weight\":" << sec->ScholarshipWeight << "}";
        out << "],\"essays\":[";
        for (const Essay* q = exam->essays.head; q != nullptr; q = q->next)
            out << (q == exam->essays.head ? "" : ",") << "{\"section\":" << q->Section << ",\"index\":" << q->Index
                << ",\"credits\":" << Quoted(q->Answer) << "}";
        out << "],\"keys\":[";
        for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
            out << (k == exam->answerKeys.head ? "" : ",") << "{\"set\":" << k->Set
                << ",\"answers\":" << Quoted(k->Answers) << "}";
        out << "],\"sheets\":[";
        for (const Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
            out << (sheet == instance->scans.head ? "" : ",") << "{\"sid\":" << sheet->SID
                << ",\"set_before\":" << setBefore[sheet] << ",\"set\":" << sheet->Set
                << ",\"answers\":" << Quoted(sheet->Answers) << "}";
        }
        out << "],\"results\":[";
        for (const Eval* e = instance->evals.head; e != nullptr; e = e->next) {
            const EvalSect* whole = e->sections.head;
            out << (e == instance->evals.head ? "" : ",") << "{\"sid\":" << e->SID
                << ",\"scores\":" << Array(whole->Score.v, kScoreTypes) << ",\"net\":" << Number(whole->Net)
                << ",\"sections\":[";
            for (const EvalSect* r = whole->next; r != nullptr; r = r->next)
                out << (r == whole->next ? "" : ",") << "{\"net\":" << Number(r->Net) << ",\"sp\":" << Number(r->SP)
                    << ",\"hp\":" << Number(r->HP) << ",\"correct\":" << r->Correct << ",\"wrong\":" << r->Wrong
                    << ",\"empty\":" << r->Empty << "}";
            out << "]}";
        }
        out << "]}";
    }
    out << "]}\n";
    return out.good() ? 0 : 1;
}
