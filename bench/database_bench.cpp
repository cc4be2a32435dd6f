// A large school's database: 10,000 students, 200 exams and 50,000 answer
// sheets. The program rewrites ZembrikData.xml on every tab change and reads
// it at every login, so both must stay well under a second. Then the loads
// and merges that must stay linear: 100,000 students and an exam with
// 100,000 topics, each under 2 s. A load of that size touches some 300 MB of
// fresh memory (the parsed document and the records); the heap is prepared as
// the program prepares it (ZEMBRIK_PLAIN_HEAP=1: the default heap).

#include "model/database_load.h"
#include "model/database_save.h"

#include "bench/program_heap.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace zembrik;

// Measures saving, loading and merging the XML database through a file in the temporary directory.
// BuildLargeDatabase makes the mixed school data; AddStudents and AddTopicExam make one long list
// each. Every load or merge benchmark first writes its file from one registry, then reads it into
// a new registry on each pass, with the same secrets on both sides. All benchmarks share one path
// and remove the file when they finish, so they rely on running one after another. main prepares
// the heap before any of this allocates.
constexpr int kStudents = 10000;
constexpr int kExams = 200;
// 200 exams with 250 sheets each make the 50,000 sheets.
constexpr int kSheetsPerExam = 250;
// Split evenly over 4 sections, so keep it a multiple of 4. It should also share no factor with
// the 7 used for the key order below.
constexpr int kQuestions = 120;

// Derives every value from loop counters, with no randomness, so each call builds the same content
// and timings of different runs stay comparable.
void BuildLargeDatabase(ListRegistry& r)
{
    School* school = NewSchool();
    school->ScID = 1;
    school->Name.setUtf8("Atatürk Anadolu Lisesi");
    AppendSchool(r, school);
    for (int c = 1; c <= 40; ++c) {
        Class* k = NewClass();
        k->CID = c;
        // Grades run from 9 to 12: class 1 gets 10, class 4 gets 9.
        k->GradeID = 9 + c % 4;
        k->ScID = 1;
        // Class 13 becomes "10-D". Names repeat after 20 classes, so class 21 is "10-B" just like
        // class 1, and only CID tells them apart.
        k->ClassName.setUtf8(std::to_string(k->GradeID) + "-" + char('A' + c % 10));
        AppendClass(r, k);
    }
    for (int s = 1; s <= kStudents; ++s) {
        Student* st = NewStudent();
        st->SID = s;
        st->ScID = 1;
        // Yields 1 to 40, matching the class IDs made above; student 40 goes to class 1. Each
        // class gets 250 students.
        st->CID = 1 + s % 40;
        st->ZembrikID = 1000 + s;
        st->Name.setUtf8("Öğrenci " + std::to_string(s));
        st->Last.setUtf8("Çalışkanoğlu");
        // Adding 10000 keeps the number at five digits for all 10,000 students, so every value has
        // 12 characters and is unique.
        st->NatID.setUtf8("1234567" + std::to_string(10000 + s));
        st->PName.setUtf8("Veli");
        st->PLast.setUtf8("Çalışkanoğlu");
        st->MyENA = s % 2;
        AppendStudent(r, st);
    }
    std::u16string letters;
    for (int q = 0; q < kQuestions; ++q) letters.push_back(u"ABCDE"[q % 5]);
    for (int e = 1; e <= kExams; ++e) {
        Exam* exam = NewExam();
        exam->EID = e;
        exam->IID = 5000 + e;
        exam->ExamName.setUtf8("Deneme sınavı " + std::to_string(e));
        exam->Evaluation = 2;
        exam->NumWPT = 4;
        for (int s = 1; s <= 4; ++s) {
            Section* section = NewSection();
            section->SectionID = s;
            section->NumQS = kQuestions / 4;
            section->Name.setUtf8("Bölüm " + std::to_string(s));
            section->Weight = 1.25;
            AppendSection(exam, section);
        }
        for (int set = 1; set <= 4; ++set) {
            // One key for each of the 4 sets. All share the same answers and topics and differ in
            // their set number and question order.
            AnswerKey* key = NewAnswerKey();
            key->Section = 1;
            key->Set = set;
            key->Len = kQuestions;
            key->Answers = letters;
            key->OEs = 1;
            key->TEs = 1;
            for (int q = 0; q < kQuestions; ++q) {
                // Since 7 and 120 share no factor, each set's order holds every question index
                // from 0 to 119 once. In set 1, question 0 maps to 1, question 1 to 8, and
                // question 17 to 120 % 120 = 0.
                key->Order[q] = (q * 7 + set) % kQuestions;
                // Topic IDs run from 100 to 129, each used by 4 questions.
                key->Topics[q] = 100 + q % 30;
            }
            AppendAnswerKey(exam, key);
        }
        ExamInstance* instance = NewExamInstance();
        instance->InstanceID = e;
        instance->CTS = 1700000000u + e;
        instance->LastModified = 1700000000u + e;
        for (int k = 0; k < kSheetsPerExam; ++k) {
            Scan* sheet = NewScan();
            // Gives each exam 250 consecutive, distinct students who all exist in the registry.
            // Exam 1 covers 38 to 287, exam 200 covers 7401 to 7650.
            sheet->SID = 1 + (e * 37 + k) % kStudents;
            sheet->Set = 1 + k % 4;
            sheet->Answers = letters;
            // Replaces one answer after the copy from letters, at a position that moves with k, so
            // neighbouring sheets differ. The remainder keeps the index inside the 120 answers.
            sheet->Answers.buf[k % kQuestions] = u'_';
            AppendScan(instance, sheet);
        }
        AppendExamInstance(exam, instance);
        AppendExam(r, exam);
    }
}

std::filesystem::path BenchFile()
{
    // The process ID keeps two runs at the same time from writing to each other's file.
    return std::filesystem::temp_directory_path() / ("zembrik_bench_" + std::to_string(::getpid()) + ".xml");
}

void BM_SaveDatabase(benchmark::State& state)
{
    ListRegistry r;
    BuildLargeDatabase(r);
    const StoreSecrets secrets = DefaultStoreSecrets();
    const auto path = BenchFile();
    // The registry is built once and saved again on every pass, so passes after the first replace
    // an existing file.
    for (auto _ : state) {
        StoreResult result = SaveDatabaseXml(r, path, secrets, {});
        if (!result) state.SkipWithError(result.error.c_str());
    }
    // Must be read before the file is removed. The unit is a decimal megabyte.
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}
// Wall-clock time is reported, so waiting for the disk counts as well as processor time.
BENCHMARK(BM_SaveDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadDatabase(benchmark::State& state)
{
    const StoreSecrets secrets = DefaultStoreSecrets();
    const auto path = BenchFile();
    {
        ListRegistry r;
        BuildLargeDatabase(r);
        SaveDatabaseXml(r, path, secrets, {});
    }
    for (auto _ : state) {
        // A new registry for each pass, so every load starts from empty lists.
        ListRegistry r;
        StoreResult result = ReadDatabaseXml(r, path, secrets, {});
        if (!result) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(r.Exams.count);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kManyRecords = 100000;

void AddStudents(ListRegistry& r, int firstId, int count)
{
    // Covers firstId up to firstId + count - 1. The merge benchmark relies on this to make two
    // ranges that overlap by exactly half.
    for (int s = firstId; s < firstId + count; ++s) {
        Student* st = NewStudent();
        st->SID = s;
        st->ScID = 1;
        st->CID = 1 + s % 40;
        st->ZembrikID = s;
        st->Name.setUtf8("Öğrenci");
        st->Last.setUtf8("Çalışkanoğlu");
        AppendStudent(r, st);
    }
}

// An own exam whose topic map holds `count` root topics in ascending id
// order, as a saved file holds them.
void AddTopicExam(ListRegistry& r, int count)
{
    School* school = NewSchool();
    school->ScID = 1;
    AppendMySchool(r, school);
    Exam* exam = NewExam();
    exam->EID = 1;
    exam->topicMap = NewExamTreeMap();
    for (int id = 1; id <= count; ++id) {
        Topic* t = NewTopicNode();
        t->ID = id;
        t->Level = 1;
        t->Desc.setUtf8("Konu " + std::to_string(id));
        InsertExamTreeMapRootSorted(exam->topicMap, t);
    }
    AppendMyExam(r, exam);
}

void SaveOrSkip(benchmark::State& state, const ListRegistry& r, const std::filesystem::path& path)
{
    // Uses the default secrets, the same ones the callers pass when they read the file back. A
    // failure is recorded on the benchmark state, not returned.
    StoreResult result = SaveDatabaseXml(r, path, DefaultStoreSecrets(), {});
    if (!result) state.SkipWithError(result.error.c_str());
}

void BM_LoadManyStudents(benchmark::State& state)
{
    const auto path = BenchFile();
    {
        ListRegistry r;
        AddStudents(r, 1, kManyRecords);
        SaveOrSkip(state, r, path);
    }
    const StoreSecrets secrets = DefaultStoreSecrets();
    for (auto _ : state) {
        ListRegistry r;
        StoreResult result = ReadDatabaseXml(r, path, secrets, {});
        if (!result) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(r.Students.count);
        // Freeing 100,000 records is kept out of the measured time. The timer has to run again
        // before the pass ends.
        state.PauseTiming();
        FreeDatabase(r);
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
// The whole function runs five times, writing its file anew each time, and the library adds the
// mean, median and deviation.
BENCHMARK(BM_LoadManyStudents)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Half of the file's students are present already, half are new.
void BM_MergeManyStudents(benchmark::State& state)
{
    const auto path = BenchFile();
    {
        ListRegistry r;
        // The file holds IDs 50,001 to 150,000, while the registry below holds 1 to 100,000. IDs
        // 50,001 to 100,000 are therefore in both.
        AddStudents(r, kManyRecords / 2 + 1, kManyRecords);
        SaveOrSkip(state, r, path);
    }
    const StoreSecrets secrets = DefaultStoreSecrets();
    for (auto _ : state) {
        // The merge changes the registry, so each pass needs a new one, filled while the timer is
        // stopped.
        state.PauseTiming();
        ListRegistry r;
        AddStudents(r, 1, kManyRecords);
        state.ResumeTiming();
        StoreResult result = MergeDatabaseXml(r, path, secrets, {});
        if (!result) state.SkipWithError(result.error.c_str());
        // 100,000 present plus 50,000 new students make 150,000. A higher count would mean that
        // shared students were added twice, a lower one that new students were lost.
        if (r.Students.count != kManyRecords * 3 / 2) state.SkipWithError("the merge added the wrong students");
        state.PauseTiming();
        FreeDatabase(r);
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_MergeManyStudents)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_LoadManyTopics(benchmark::State& state)
{
    const auto path = BenchFile();
    {
        ListRegistry r;
        AddTopicExam(r, kManyRecords);
        SaveOrSkip(state, r, path);
    }
    const StoreSecrets secrets = DefaultStoreSecrets();
    for (auto _ : state) {
        ListRegistry r;
        StoreResult result = ReadDatabaseXml(r, path, secrets, {});
        if (!result) state.SkipWithError(result.error.c_str());
        // The null tests come first so that a load without the exam or its topic map is reported
        // and not dereferenced. Topics were saved in ascending ID order, so the last root must
        // have ID 100,000.
        if (r.MyExams.head == nullptr || r.MyExams.head->topicMap == nullptr ||
            r.MyExams.head->topicMap->lastRoot->ID != kManyRecords)
            state.SkipWithError("the topics did not come back");
        state.PauseTiming();
        FreeDatabase(r);
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadManyTopics)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The merge reads the exam but passes over its topics, in the cipher order.
void BM_MergeManyTopics(benchmark::State& state)
{
    const auto path = BenchFile();
    {
        ListRegistry r;
        AddTopicExam(r, kManyRecords);
        SaveOrSkip(state, r, path);
    }
    const StoreSecrets secrets = DefaultStoreSecrets();
    for (auto _ : state) {
        state.PauseTiming();
        ListRegistry r;
        // Ten students are present before the merge, so it does not start from an empty registry.
        // They are added while the timer is stopped.
        AddStudents(r, 1, 10);
        state.ResumeTiming();
        StoreResult result = MergeDatabaseXml(r, path, secrets, {});
        if (!result) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(r.MyExams.count);
        state.PauseTiming();
        FreeDatabase(r);
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_MergeManyTopics)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Comes before the benchmarks so that their large allocations already use the prepared heap.
    zembrik::bench::PrepareProgramHeap();
    benchmark::Initialize(&argc, argv);
    // An unknown option ends the program with status 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
