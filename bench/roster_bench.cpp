// The own school's roster: a 10,000-student roster sheet read into fresh
// lists and put in place of the old ones, and the same roster as text
// (goal: 1 s each on one core); the same school as a my-school data file.

#include "datagen/own_school.h"
#include "imports/my_school_file.h"
#include "imports/roster_table.h"

#include "model/number_text.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace zembrik;

// Times three ways of reading the same generated school: from a workbook, from tab-separated text
// and from XML. Each benchmark prepares its input before the timed loop, with the same generator
// arguments, so the loops measure reading and not generation. Only the workbook goes through a
// file in this folder; the other two inputs stay in memory. Each pass checks the student count, so
// a reader that drops rows fails instead of looking fast.
const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / "zembrik_roster_bench";
constexpr int kStudents = 10000;

// The same texts serve to write the workbook and to read it back, so the titles match on both
// sides. The array holds ten titles, so kRosterTitles may not exceed ten.
RosterTexts Texts()
{
    RosterTexts t;
    const char16_t* titles[] = {u"Okul Adı",          u"Öğretmen Sıra",    u"Öğretmen Adı", u"Öğretmen Soyadı",
                                u"Öğretmen Sınıfı",   u"Öğrenci Sıra",     u"Öğrenci No",   u"Öğrencinin Adı",
                                u"Öğrencinin Soyadı", u"Öğrencinin Sınıfı"};
    for (int n = 0; n < kRosterTitles; ++n) t.titles[static_cast<std::size_t>(n)] = titles[n];
    t.words = {u"Lise Hz.", u"Yüksek Hz.", u"Ü"};
    return t;
}

const std::filesystem::path& RosterSheet()
{
    // A static local is initialised once, on the first call. The library may call a benchmark
    // function several times while it settles the number of iterations, and the workbook is still
    // written only once.
    static const std::filesystem::path path = [] {
        ListRegistry lists;
        datagen::OwnRosterSchool(lists, 7, kStudents);
        // A zeroed time stands in for the current one, so the export does not depend on the day of
        // the run.
        const RosterExport written = WriteRosterWorkbook(lists, Texts(), u"Okulum", kFolder, std::tm{});
        if (!written.written) std::abort();
        return written.path;
    }();
    return path;
}

void BM_RosterSheetImport(benchmark::State& state)
{
    const std::filesystem::path& path = RosterSheet();
    const RosterTexts t = Texts();
    for (auto _ : state) {
        // Fresh lists on each pass keep one pass's students out of the next; making and destroying
        // them is part of the measured time.
        ListRegistry live;
        live.followsUseMySchoolInfo = false;
        RosterImport read = ReadRosterSheet(path, t);
        if (!read.ok()) state.SkipWithError("refused");
        const RosterReplaceResult done = ReplaceMySchoolRoster(live, read);
        if (done.students != kStudents) state.SkipWithError("students lost");
    }
}
BENCHMARK(BM_RosterSheetImport)->Unit(benchmark::kMillisecond);

void BM_RosterTextImport(benchmark::State& state)
{
    ListRegistry lists;
    datagen::OwnRosterSchool(lists, 7, kStudents);
    std::string text =
        "Okul Adı\tAtatürk\nÖğrenci Sıra\tÖğrenci No\tÖğrencinin Adı\tÖğrencinin Soyadı\tÖğrencinin Sınıfı\n";
    int n = 1;
    // n is the running number in the first column and starts at 1. FindMyClass is dereferenced
    // directly, so each generated student must belong to a class in MyClasses.
    for (const Student* s = lists.MyStudents.head; s != nullptr; s = s->next, ++n)
        text += std::to_string(n) + "\t" + std::to_string(s->ZembrikID) + "\t" + s->Name.utf8() + "\t" +
                s->Last.utf8() + "\t" + FindMyClass(lists, s->CID)->ClassName.utf8() + "\r\n";
    const RosterTexts t = Texts();
    for (auto _ : state) {
        RosterImport read = ReadRosterTextBytes(text, t);
        // ok() is tested first, so staged is looked into only after an accepted read. Unlike the
        // sheet benchmark, this one stops at the staged lists and replaces nothing.
        if (!read.ok() || read.staged->MyStudents.count != kStudents) state.SkipWithError("students lost");
    }
}
BENCHMARK(BM_RosterTextImport)->Unit(benchmark::kMillisecond);

void BM_MySchoolFileRead(benchmark::State& state)
{
    ListRegistry lists;
    datagen::OwnRosterSchool(lists, 7, kStudents);
    std::string text = "<?xml version=\"1.0\"?>\n<ZembrikSchools><Schools><School><SchoolID>1</SchoolID>"
                       "<Name>Atatürk</Name></School></Schools><Classes>";
    // Names go into the XML unescaped, so the generated ones must hold no ampersand or angle
    // bracket.
    for (const Class* c = lists.MyClasses.head; c != nullptr; c = c->next)
        text += "<Class><ClassID>" + std::to_string(c->CID) + "</ClassID><ClassName>" + c->ClassName.utf8() +
                "</ClassName><GradeID>" + std::to_string(c->GradeID) + "</GradeID></Class>";
    text += "</Classes><Students>";
    for (const Student* s = lists.MyStudents.head; s != nullptr; s = s->next)
        text += "<Student><StudentID>" + std::to_string(s->SID) + "</StudentID><FirstName>" + s->Name.utf8() +
                "</FirstName><LastName>" + s->Last.utf8() + "</LastName><ClassID>" + std::to_string(s->CID) +
                "</ClassID><Include>1,2,3</Include></Student>";
    text += "</Students></ZembrikSchools>";
    for (auto _ : state) {
        const MySchoolFileRead read = ReadMySchoolXml(text);
        // The loop takes 1 as the result of a good read, and tests it before staged is touched.
        if (read.result != 1 || read.staged->MyStudents.count != kStudents) state.SkipWithError("students lost");
    }
}
BENCHMARK(BM_MySchoolFileRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
