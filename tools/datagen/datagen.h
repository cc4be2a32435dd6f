#pragma once
// The project's seeded data generator: schools, classes and students with
// Turkish names, exams of every evaluation kind with booklets, topics,
// subsections, weights and extra items, and realistic answer sheets. It
// writes records through app/model and computes no statistics.

#include "model/list_registry.h"
#include "model/settings_records.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik::datagen {

enum class Preset {
    Small,        // a few classes, one instance of every kind
    Bench,        // 100 schools, 500 classes, 10,000 sheets of a 6-section exam and of a YGS exam
    BenchSmall,   // the same for 10 schools (1,000 sheets each)
    BenchLarge,   // the same for 1,000 schools (100,000 sheets each)
    National,     // every national kind, SBS, SBS-700 and an exam with sessions, at national lengths
    Combined,     // 5,000 students of one grade sitting every national exam and a grade-level exam
    Demo,         // the demo folder: two schools, catalogue exams of several types, grades and courses
    ListBench,    // one school of 2,000 students and a 120-question weighted exam with every sheet
    OwnListBench, // 5,000 own exams of every own type, grade and service state, half of them sat once
    OwnExamTable, // 1,000 own exams of eight sections and four booklets of 100 questions with every
                  // per-question list, every third with booklets typed on their own; no sittings
    Reports,      // the reports' fixtures: a "[123] ..." school, classes "10A" and "9A", a 120-question exam
    ReportBench,  // the reports' exams for 1,500 students of the 10th grade (the report card benchmark)
    Answers,      // the reports' fixtures and an exam whose booklets are keyed apart (one without a key)
    // Three schools of two classes; exams of the standard four-test shape
    // (subsections 201-204, 301-302, 401-403) on a seven-level topic tree,
    // with and without a wrong-answer penalty, and one of the national kind.
    ReportTrees,
    // Thirty schools of 50 students sitting a 199-question exam on a
    // seven-level topic tree.
    ReportTreeBench,
    // The report cards' fixtures: two schools of two classes on the
    // seven-level tree; a generic exam, an exam of the national four-test
    // format and the report exam sat in two sittings, on separate dates;
    // the last student's sheets are taken away: he sat nothing.
    ReportCards,
    // One school of 1,500 students (15 classes of 100) with the reports'
    // exams: the school full report's benchmark.
    ReportFullBench,
    // The combined national reports and the multi-exam summary: two schools
    // of two 12th-grade classes sitting YGS, LYS-1 to LYS-5, TYT, AYT and
    // the AYT language test; three exams sat on 1 January, 1 February and
    // 1 March (made in the order March, January, February); a YGS exam
    // removed from the service and one of the 11th grade.
    CombinedReports,
    // The same exams and three more dated ones for 1,500 students in five
    // schools (the benchmarks).
    CombinedReportBench,
};

// The combined reports presets' dated exams and their sitting dates.
inline constexpr std::string_view kDatedExamInfo[] = {"Mart Denemesi", "Ocak Denemesi", "Şubat Denemesi"};
inline constexpr std::uint32_t kDatedExamDates[] = {1772323200u, 1767225600u, 1769904000u};

// The report-trees presets' topic tree (seven levels) and their exams.
inline constexpr int kReportTreeId = 7;
inline constexpr std::string_view kTreeExamInfo = "Konu Ağacı Denemesi";
inline constexpr std::string_view kTreeExamNoPenaltyInfo = "Cezasız Konu Denemesi";
inline constexpr std::string_view kTreeYgsExamInfo = "YGS Konu Denemesi";

// The reports presets' exam of four sections of 30 questions (booklets A-D),
// sat last, after two shorter exams of the same kind and grade.
inline constexpr std::string_view kReportExamInfo = "Rapor Denemesi";
// The answers preset's exam: SUC set, booklets A-C with no key for C,
// sections of 60 and 15 questions, fill-in and open-ended items.
inline constexpr std::string_view kAnswerExamInfo = "Cevap Denemesi";

// The report cards preset's exams.
inline constexpr std::string_view kCardYgsExamInfo = "YGS Karne Denemesi";
inline constexpr std::string_view kCardGenericExamInfo = "Genel Karne Denemesi";

bool PresetFromName(std::string_view name, Preset& preset);
// Every preset name, joined by '|', for the usage line.
std::string PresetNameList();

// The report options the report cards are shown with: the shipped ones with
// showClassSchoolSuccess 1, 0 and -1, then the shipped ones with
// showStudentOrders 0, each with its name.
struct ReportOptionSet {
    std::string name;
    AdjustmentInfo adjustments;
};
std::vector<ReportOptionSet> ReportCardOptionSets();

// One part of a sheet as the scanner hands it over: the booklet letter
// ('A'-'D', '?' when unreadable), the part character (' ' or 'o' the whole
// exam, '1'-'6' a session, '?' unreadable) and the part's sections' answers,
// one fixed-width field per section, blanks as spaces.
struct ScannerRead {
    int examId = 0;
    int groupKey = 0;     // the exam's session group the part belongs to; 0 none
    int sheet = 0;        // position of the sheet in the instance's list
    int trueSet = 0;      // the booklet the sheet was answered in
    int firstSection = 0; // the sections the part holds, by the generator's plan
    int lastSection = 0;
    char16_t booklet = u'A';
    char16_t part = u' ';
    std::u16string text;
};

struct Options {
    Preset preset = Preset::Small;
    std::uint64_t seed = 1;
    // When set, receives the scanner reads that make up the sheets of the
    // national preset's national and session exams.
    std::vector<ScannerRead>* reads = nullptr;
};

struct Summary {
    int schools = 0;
    int classes = 0;
    int students = 0;
    int exams = 0;
    int sheets = 0;
};

// Appends the generated records to the registry's catalogue lists.
Summary Generate(ListRegistry& lists, const Options& options);

// Generates into a fresh registry and saves it as a database file through
// the model's writer. Returns an empty text, or what went wrong.
std::string WriteDatabase(const std::filesystem::path& file, const Options& options, Summary* summary = nullptr);

} // namespace zembrik::datagen
