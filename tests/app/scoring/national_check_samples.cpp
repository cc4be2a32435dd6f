// Writes generated samples of every national kind, SBS, SBS-700, the grade
// level, the generic kind 0 and the two combined evaluations with our results,
// for national_check.py to recount on its own:
//   national_check_samples <coefficient folder> <output json> [seed]

#include "datagen/datagen.h"
#include "model/exam_lookups.h"
#include "model/record_copies.h"
#include "scoring/coefficient_files.h"
#include "scoring/combined_evaluation.h"
#include "scoring/instance_evaluation.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

using namespace zembrik;

namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale, so the recount starts from exactly our values. That takes at most 24
// characters, well within the buffer. Round values may come out in exponent form, 100000 as 1e+05,
// which is still a JSON number.
std::string Number(double v)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

// Works for any text type with a utf8() method. Bytes of multi-byte UTF-8 characters are all 0x80
// or above, so none can be mistaken for a quote or a backslash and they pass through unchanged.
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

// Integers go through double as well, which is exact for every 32-bit value, and 3 is written as
// 3. With n = 0 the result is an empty array and values is not read.
template <class T>
std::string Array(const T* values, std::size_t n)
{
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out.push_back(',');
        out.append(Number(values[i]));
    }
    out.push_back(']');
    return out;
}

// Fill-in items or answers as stored: (section, number) keys, type, text.
std::string Fibs(const ChildList<Fib>& fibs)
{
    std::string out = "[";
    for (const Fib* f = fibs.head; f != nullptr; f = f->next) {
        if (f != fibs.head) out.push_back(',');
        out += "{\"section\":" + std::to_string(f->Section) + ",\"index\":" + std::to_string(f->Index) +
               ",\"type\":" + std::to_string(f->Type) + ",\"answer\":" + Quoted(f->Answer) + "}";
    }
    out.push_back(']');
    return out;
}

// Gives the items of every sat exam that sit on a later section's first
// question the key files of earlier versions held: (previous section, its
// NumQS + 1), in the sheets' answers too.
void KeyItemsAsEarlierFiles(ListRegistry& lists)
{
    for (Exam* exam = lists.Exams.head; exam != nullptr; exam = exam->next) {
        // Generic because the exam's fill-in items, its open-ended items and the sheets' answers
        // are lists of different owners or types but share Section and Index. All have to be moved
        // alike, or a sheet's answer would no longer match its item.
        auto rekey = [&](auto& items) {
            for (auto* item = items.head; item != nullptr; item = item->next) {
                int previous = 0;
                for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
                    // With 5 questions in section 1, the item (2, 1) becomes (1, 6). Items of the
                    // first section stay as they are, since previous is still 0 there.
                    if (s->SectionID == item->Section && item->Index == 1 && previous != 0) {
                        const Section* before = FindSectionById(exam, previous);
                        item->Section = previous;
                        item->Index = before->NumQS + 1;
                        // One move per item: going on would compare the later sections with the
                        // key just written.
                        break;
                    }
                    previous = s->SectionID;
                }
            }
        };
        rekey(exam->fibs);
        rekey(exam->essays);
        for (ExamInstance* i = exam->instances.head; i != nullptr; i = i->next)
            for (Scan* sheet = i->scans.head; sheet != nullptr; sheet = sheet->next) rekey(sheet->fibs);
    }
}

// An open-ended item on the first later section's first question that has no
// item yet, in every exam with open-ended items.
void AddEssaysAtSectionStarts(ListRegistry& lists)
{
    for (Exam* exam = lists.Exams.head; exam != nullptr; exam = exam->next) {
        // Both tests are needed: exams without open-ended items stay without them, and the next
        // line reads the first section.
        if (exam->essays.head == nullptr || exam->sections.head == nullptr) continue;
        // q counts questions through the whole exam from 0, so the size of the first section is
        // the number of the second section's first question. With sections of 10, 8 and 6
        // questions the places tried are 10 and then 18.
        int q = exam->sections.head->NumQS;
        const Section* s = exam->sections.head->next;
        while (s != nullptr &&
               (FindFibQuestionByNumber(exam, q) != nullptr || FindEssayQuestionByNumber(exam, q) != nullptr)) {
            q += s->NumQS;
            s = s->next;
        }
        // The exam has a single section, or each later section already has an item on its first
        // question.
        if (s == nullptr) continue;
        // Turns the exam-wide number back into the section and number by which items are stored.
        const SectionNumber at = ItemPlaceOfQuestion(exam, q);
        Essay* essay = NewEssay();
        essay->Section = at.sectionId;
        essay->Index = at.number;
        essay->NumRubrikItems = 5;
        // Five credits, as many as NumRubrikItems says.
        essay->Answer.setUtf8("0,25,50,75,100");
        AppendEssayQuestion(exam, essay);
    }
}

// Returns the first match in list order, or null. With withInstance false it finds an exam that
// was never sat, not just any exam of the kind.
Exam* FindExamOfKind(ListRegistry& lists, int kind, bool withInstance)
{
    for (Exam* e = lists.Exams.head; e != nullptr; e = e->next)
        if (e->Evaluation == kind && (e->instances.head != nullptr) == withInstance) return e;
    return nullptr;
}

int IdOf(const Exam* exam) { return exam != nullptr ? exam->EID : 0; }

// A group record's whole-exam figures: its average of every score type
// (the plain field holds the first), how many took part and how many of
// them have no score.
template <class Record>
std::string GroupFigures(const Record& r)
{
    // Returns bare members without braces, so that each caller can put its own ids before them and
    // its ranks after them in one object.
    return "\"score\":" + Number(r.AvrScore) + ",\"types\":" + Array(r.AvrTypeScores, kScoreTypes) +
           ",\"parts\":" + std::to_string(r.TotalParts) + ",\"unscored\":" + std::to_string(r.UnscoredParts);
}

// The class, school and overall records of the whole exam, with their ranks.
void WriteGroups(std::ostream& out, const ExamInstance& instance)
{
    out << ",\"groups\":{\"classes\":[";
    bool first = true;
    for (const EvalClass* c = instance.evalClasses.head; c != nullptr; c = c->next) {
        // Section 0 marks the whole-exam record. Since the first record of the list may be skipped
        // here, the comma depends on a flag and not on a comparison with the head.
        if (c->SectionID != 0) continue;
        out << (first ? "" : ",") << "{\"cid\":" << c->CID << "," << GroupFigures(*c)
            << ",\"school\":" << c->SchoolOrder << ",\"general\":" << c->GeneralOrder
            << ",\"school_types\":" << Array(c->SchoolTypeOrders, kScoreTypes)
            << ",\"general_types\":" << Array(c->GeneralTypeOrders, kScoreTypes) << "}";
        first = false;
    }
    out << "],\"schools\":[";
    first = true;
    for (const EvalSchool* s = instance.evalSchools.head; s != nullptr; s = s->next) {
        if (s->SectionID != 0) continue;
        out << (first ? "" : ",") << "{\"scid\":" << s->ScID << "," << GroupFigures(*s)
            << ",\"general\":" << s->GeneralOrder << ",\"general_types\":" << Array(s->GeneralTypeOrders, kScoreTypes)
            << "}";
        first = false;
    }
    out << "],\"general\":[";
    first = true;
    for (const EvalGeneral* g = instance.evalGenerals.head; g != nullptr; g = g->next) {
        if (g->SectionID != 0) continue;
        out << (first ? "" : ",") << "{" << GroupFigures(*g) << "}";
        first = false;
    }
    out << "]}";
}

// One combined run: the exams by argument position (0: not given) and every
// counted student's figures.
void WriteCombined(std::ostream& out, const char* name, const std::vector<const Exam*>& exams,
                   const ExamInstance* combined, int result)
{
    out << "{\"name\":\"" << name << "\",\"result\":" << result << ",\"exams\":[";
    // Exams that were not given are written as 0 rather than left out, so a reader can still tell
    // them by position.
    for (std::size_t k = 0; k < exams.size(); ++k) out << (k == 0 ? "" : ",") << IdOf(exams[k]);
    out << "],\"results\":[";
    for (const Eval* e = combined->evals.head; e != nullptr; e = e->next) {
        // Reads the first section node and its combined figures without a check, so the instance
        // must come from a combined run and not from a plain evaluation.
        const CombinedFigures& c = *e->sections.head->combined;
        out << (e == combined->evals.head ? "" : ",") << "{\"sid\":" << e->SID
            << ",\"sum\":" << Array(c.CombWeightedSum, kCombinedScores)
            << ",\"score\":" << Array(c.CombScore, kCombinedScores)
            << ",\"general\":" << Array(c.CombGeneralOrder, kCombinedScores)
            << ",\"school\":" << Array(c.CombSchoolOrder, kCombinedScores)
            << ",\"class\":" << Array(c.CombClassOrder, kCombinedScores) << "}";
    }
    out << "]}";
}

// The students and the exams of one generated data set, with our results for
// the exams of kinds firstKind..lastKind.
void WriteSamples(std::ostream& out, ListRegistry& lists, const ScoringContext& context, int firstKind, int lastKind)
{
    out << "\"students\":[";
    bool first = true;
    for (const Student* s = lists.Students.head; s != nullptr; s = s->next) {
        const Class* c = FindClass(lists, s->CID);
        // A student whose class is not in the lists gets grade -1, which keeps him apart from real
        // grades.
        out << (first ? "" : ",") << "{\"sid\":" << s->SID << ",\"grade\":" << (c != nullptr ? c->GradeID : -1)
            << ",\"cid\":" << s->CID << ",\"scid\":" << s->ScID << "}";
        first = false;
    }
    out << "],\"classes\":[";
    for (const Class* c = lists.Classes.head; c != nullptr; c = c->next)
        out << (c == lists.Classes.head ? "" : ",") << "{\"cid\":" << c->CID << ",\"scid\":" << c->ScID << "}";
    out << "],\"exams\":[";
    bool firstExam = true;
    for (Exam* exam = lists.Exams.head; exam != nullptr; exam = exam->next) {
        ExamInstance* instance = exam->instances.head;
        out << (firstExam ? "" : ",") << "{\"eid\":" << exam->EID
            << ",\"instance\":" << (instance != nullptr ? "true" : "false");
        firstExam = false;
        out << ",\"kind\":" << int(exam->Evaluation) << ",\"grade\":" << int(exam->GradeID)
            << ",\"numwpt\":" << exam->NumWPT << ",\"sections\":[";
        for (const Section* sec = exam->sections.head; sec != nullptr; sec = sec->next) {
            out << (sec == exam->sections.head ? "" : ",") << "{\"id\":" << sec->SectionID
                << ",\"questions\":" << sec->NumQS << ",\"weight\":" << sec->ScholarshipWeight
                << ",\"share\":" << Number(sec->Weight) << ",\"subsections\":[";
            for (const SubSect* sub = sec->subsections.head; sub != nullptr; sub = sub->next)
                out << (sub == sec->subsections.head ? "" : ",") << "{\"id\":" << sub->ID
                    << ",\"questions\":" << sub->NumQS << "}";
            out << "]}";
        }
        // Evaluated first: the run shares cancelled questions' weights out,
        // and the recount reads the weights it scored with.
        const bool recounted = instance != nullptr && exam->Evaluation >= firstKind && exam->Evaluation <= lastKind;
        std::unordered_map<const Scan*, int> setBefore;
        if (recounted) {
            // The booklet marked on each sheet is noted before the run, which may change it; the
            // file gives both values. The map is keyed by address, so the same Scan records have
            // to be there when the sheets are written further down.
            for (const Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next)
                setBefore[sheet] = sheet->Set;
            EvaluateExamInstance(exam, instance, 0, context);
        }
        out << "],\"keys\":[";
        // Arrays for subsections and weights stay empty unless the key's flag says it has them, so
        // a reader can tell none from zeros. A negative Len is raised to 0 first, as it would
        // otherwise become a huge size_t.
        for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
            out << (k == exam->answerKeys.head ? "" : ",") << "{\"set\":" << k->Set
                << ",\"answers\":" << Quoted(k->Answers) << ",\"subsects\":"
                << (k->SEs != 0 ? Array(k->Subsects, static_cast<std::size_t>(std::max(k->Len, 0))) : "[]")
                << ",\"order\":" << Array(k->Order, static_cast<std::size_t>(std::max(k->Len, 0))) << ",\"qweights\":"
                << (k->QWs != 0 ? Array(k->Qweights, static_cast<std::size_t>(std::max(k->Len, 0))) : "[]") << "}";
        out << "]";
        // An exam never sat, or of a kind not asked for, has no results to
        // recount.
        if (!recounted) {
            // Closes the object early, yet its id, sections and keys are already out. The combined
            // runs can therefore refer to an exam without results, such as the LYS-4 exam that was
            // not sat.
            out << "}";
            continue;
        }

        out << ",\"fibs\":" << Fibs(exam->fibs) << ",\"essays\":[";
        for (const Essay* q = exam->essays.head; q != nullptr; q = q->next)
            out << (q == exam->essays.head ? "" : ",") << "{\"section\":" << q->Section << ",\"index\":" << q->Index
                << ",\"credits\":" << Quoted(q->Answer) << "}";
        out << "],\"sheets\":[";
        for (const Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
            // set is the booklet the scoring code settles on for the sheet, which can differ from
            // set_before.
            out << (sheet == instance->scans.head ? "" : ",") << "{\"sid\":" << sheet->SID
                << ",\"set_before\":" << setBefore[sheet] << ",\"set\":" << BookletOfSheet(exam, sheet).set
                << ",\"answers\":" << Quoted(sheet->Answers) << ",\"fibs\":" << Fibs(sheet->fibs) << "}";
        }
        out << "],\"results\":[";
        for (const Eval* e = instance->evals.head; e != nullptr; e = e->next) {
            // The first node holds the whole exam. The per-section rows start at its successor and
            // follow the order of the list, without section ids of their own.
            const EvalSect* whole = e->sections.head;
            out << (e == instance->evals.head ? "" : ",") << "{\"sid\":" << e->SID
                << ",\"scores\":" << Array(whole->Score.v, kScoreTypes) << ",\"net\":" << Number(whole->Net)
                << ",\"general\":" << whole->GeneralOrder << ",\"school\":" << whole->SchoolOrder
                << ",\"class\":" << whole->ClassOrder
                << ",\"general_types\":" << Array(whole->GeneralTypeOrders, kScoreTypes)
                << ",\"school_types\":" << Array(whole->SchoolTypeOrders, kScoreTypes)
                << ",\"class_types\":" << Array(whole->ClassTypeOrders, kScoreTypes) << ",\"sections\":[";
            for (const EvalSect* r = whole->next; r != nullptr; r = r->next)
                out << (r == whole->next ? "" : ",") << "{\"net\":" << Number(r->Net) << ",\"sp\":" << Number(r->SP)
                    << ",\"hp\":" << Number(r->HP) << ",\"correct\":" << r->Correct << ",\"wrong\":" << r->Wrong
                    << ",\"empty\":" << r->Empty << ",\"score\":" << Number(r->Score[0])
                    << ",\"open\":" << Number(r->OpenPoints) << ",\"fib\":[" << r->FibCorrect << "," << r->FibWrong
                    << "," << r->FibEmpty << "],\"general\":" << r->GeneralOrder << "}";
            out << "]}";
        }
        out << "]";
        // Group records belong to the instance and are filled by the run, so they can be written
        // only for a recounted exam.
        WriteGroups(out, *instance);
        out << "}";
    }
    out << "]";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: national_check_samples <coefficient folder> <output json> [seed]\n");
        return 2;
    }
    std::uint64_t seed = 2024;
    // When the text does not start with a number, from_chars leaves seed untouched, so the default
    // of 2024 stands.
    if (argc > 3) std::from_chars(argv[3], argv[3] + std::char_traits<char>::length(argv[3]), seed);

    CoefficientTables tables;
    const CoefficientFilesResult loaded = LoadNationalCoefficientFiles(argv[1], tables);
    for (const CoefficientLoadResult& f : loaded.failures) std::fprintf(stderr, "%s\n", f.message.c_str());
    // Stops before an output file is opened: results made with part of the tables would differ
    // from the recount for reasons that have nothing to do with the scoring.
    if (loaded.filesRead != 8 || !loaded.failures.empty()) return 1;

    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    datagen::Generate(lists, {datagen::Preset::National, seed});
    // Has to come before WriteSamples, which scores the exams and writes their items in one pass.
    AddEssaysAtSectionStarts(lists);

    ScoringContext context;
    context.lists = &lists;
    context.tables = &tables;
    context.defaultSectionText = u"Bölüm";
    // A constant time keeps the moment of the call out of whatever the run reads from this clock.
    context.clock = [] { return std::int64_t{1'700'000'000}; };

    std::ofstream out(argv[2]);
    out << "{";
    // Leaves out kind 0, which the generic part below covers with its own data sets.
    WriteSamples(out, lists, context, 1, 12);
    // The generic kind 0, weighted and not, with open-ended items under
    // booklet orders, from the reports' fixtures and the small data set.
    out << ",\"generic\":[";
    for (const datagen::Preset preset : {datagen::Preset::Reports, datagen::Preset::Small}) {
        ListRegistry more;
        more.followsUseMySchoolInfo = false;
        datagen::Generate(more, {preset, seed});
        AddEssaysAtSectionStarts(more);
        // Comes after the open-ended items are added, so that those, placed on the first question
        // of a section, are given the earlier form of key too.
        if (preset == datagen::Preset::Small) KeyItemsAsEarlierFiles(more);
        ScoringContext moreContext = context;
        // The copy shares the tables and the clock but must point to this round's lists; otherwise
        // pupils and classes would be looked up in the national set.
        moreContext.lists = &more;
        // The comma relies on Reports being the first preset of the loop.
        out << (preset == datagen::Preset::Reports ? "{" : ",{");
        WriteSamples(out, more, moreContext, 0, 0);
        out << "}";
    }
    out << "]";

    // The combined runs: YGS with every LYS exam, again with the LYS-4 exam
    // that was never sat (it still bounds the scores it feeds), then TYT
    // with both AYT exams.
    out << ",\"combined\":[";
    Exam* ygs = FindExamOfKind(lists, 2, true);
    std::array<Exam*, 5> lys{FindExamOfKind(lists, 3, true), FindExamOfKind(lists, 4, true),
                             FindExamOfKind(lists, 5, true), FindExamOfKind(lists, 6, true),
                             FindExamOfKind(lists, 7, true)};
    // One instance serves all three combined runs, so each run's results are written out before
    // the next run is made. It belongs to no exam and is freed by hand at the end.
    ExamInstance* combined = NewExamInstance();
    int result = EvaluateCombinedYgsLys(combined, ygs, lys, context);
    WriteCombined(out, "ygs+lys", {ygs, lys[0], lys[1], lys[2], lys[3], lys[4]}, combined, result);
    // Only the fourth place changes, so the two YGS and LYS runs differ in nothing but whether
    // LYS-4 was sat.
    lys[3] = FindExamOfKind(lists, 6, false);
    result = EvaluateCombinedYgsLys(combined, ygs, lys, context);
    out << ",";
    WriteCombined(out, "ygs+lys, LYS-4 not sat", {ygs, lys[0], lys[1], lys[2], lys[3], lys[4]}, combined, result);
    Exam* tyt = FindExamOfKind(lists, 9, true);
    Exam* ayt = FindExamOfKind(lists, 10, true);
    Exam* language = FindExamOfKind(lists, 11, true);
    result = EvaluateCombinedTytAyt(combined, tyt, ayt, language, context);
    out << ",";
    WriteCombined(out, "tyt+ayt", {tyt, ayt, language}, combined, result);
    FreeExamInstance(combined);
    out << "]}\n";
    // A failed open shows up here as well, since the stream keeps its error state through all
    // later writes.
    return out.good() ? 0 : 1;
}
