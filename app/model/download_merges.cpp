/*
 * Moves downloaded records from the staging lists into the live lists and then writes the database
 * file. The login path first stores the user and stops if Users.xml can't be written; the reload
 * path goes straight to the merge. Both then share one route: rosters are replaced, each staged
 * exam is matched by EID and its definition rebuilt, and the reload adds the answer sheets. Staged
 * exams are copied record by record, so their list can be emptied before the save.
 */
#include "model/download_merges.h"

#include "model/database_save.h"
#include "model/exam_links.h"
#include "model/text_helpers.h"
#include "model/topic_maps.h"
#include "model/user_store.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace zembrik {

namespace {

void FreeSession(SsnInfo* s) { delete s; }
void FreeKey(AnswerKey* k) { delete k; }
void FreeFib(Fib* f) { delete f; }
void FreeEssay(Essay* e) { delete e; }

// An empty staged list leaves the live one alone, so a download without records of a kind doesn't
// wipe that kind. The staged list is reset by assignment and not freed, because its records now
// belong to the live list.
template <class T>
bool Replace(RecordList<T>& live, RecordList<T>& staged, void (*clear)(ListRegistry&), ListRegistry& r)
{
    if (staged.empty()) return false;
    clear(r);
    live = staged;
    live.cursor = nullptr;
    staged = RecordList<T>{};
    return true;
}

// The plain copy also takes over the source's list links, which point into the staged list; they
// are cut so that the copy can be appended elsewhere.
template <class T>
T* CopyItem(const T& source)
{
    T* copy = new T(source);
    copy->next = copy->prev = nullptr;
    return copy;
}

// Sections are built anew field by field, because a section carries a list of its own and a plain
// copy would share the staged exam's subsections. Answer keys are not handled here:
// JoinBookletKeys makes them.
void CopyItems(Exam* target, const Exam& staged)
{
    for (const Section* src = staged.sections.head; src != nullptr; src = src->next) {
        Section* section = NewSection();
        section->SectionID = src->SectionID;
        section->Session = src->Session;
        section->Name = src->Name;
        section->NumQS = src->NumQS;
        section->ValidQS = src->ValidQS;
        section->Weight = src->Weight;
        for (const SubSect* sub = src->subsections.head; sub != nullptr; sub = sub->next) {
            SubSect* copy = NewSubSect();
            copy->ID = sub->ID;
            copy->Name = sub->Name;
            copy->NumQS = sub->NumQS;
            AppendSubSect(section, copy);
        }
        AppendSection(target, section);
    }
    for (const SsnInfo* s = staged.sessions.head; s != nullptr; s = s->next) AppendSession(target, CopyItem(*s));
    for (const Fib* f = staged.fibs.head; f != nullptr; f = f->next) AppendFibQuestion(target, CopyItem(*f));
    for (const Essay* e = staged.essays.head; e != nullptr; e = e->next) AppendEssayQuestion(target, CopyItem(*e));
}

// Must run before the new items are appended, or a second download of the same exam would double
// its sections and questions. Instances are left out, so the local sheets survive.
void ClearDefinition(Exam* exam)
{
    FreeAll(exam->answerKeys, FreeKey);
    FreeAll(exam->sections, FreeSection);
    FreeAll(exam->sessions, FreeSession);
    FreeAll(exam->fibs, FreeFib);
    FreeAll(exam->essays, FreeEssay);
}

// Both item lists are emptied first, so a sheet downloaded twice doesn't collect its items twice.
void CopyAnswers(Scan* target, const Scan& source)
{
    target->Set = source.Set;
    target->Answers = source.Answers;
    FreeAll(target->fibs, FreeFib);
    FreeAll(target->essays, FreeEssay);
    for (const Fib* f = source.fibs.head; f != nullptr; f = f->next) AppendScanFib(target, CopyItem(*f));
    for (const Essay* e = source.essays.head; e != nullptr; e = e->next) AppendScanEssay(target, CopyItem(*e));
}

bool Save(ListRegistry& r, const DownloadMergeContext& context, DownloadMergeResult& out)
{
    DatabaseSaveOptions options;
    options.serviceHostName = context.serviceHost;
    const StoreResult saved =
        SaveDatabaseXml(r, context.dbDir / "ZembrikData.xml", context.secrets, context.status, options);
    // An empty database is not written, and that is no failure.
    if (!saved.ok && !saved.nothingWritten) {
        out.error = saved.error;
        return false;
    }
    return true;
}

// Merging comes before saving and isn't undone when the save fails: the result is then 3, but
// `rosters` still tells which lists were replaced.
DownloadMergeResult MergeStaged(ListRegistry& r, const DownloadMergeContext& context, bool withSheets)
{
    DownloadMergeResult out;
    out.rosters = MergeStagedRecords(r, context, withSheets);
    out.result = Save(r, context, out) ? 1 : 3;
    return out;
}

} // namespace

// tm counts months from 0 and years from 1900: tm_mday 5, tm_mon 0 and tm_year 124 start the text
// with "05.01.2024".
std::u16string InstanceTimeText(std::uint32_t cts)
{
    const std::tm t = TimeToDateTime(static_cast<std::int32_t>(cts));
    char text[40];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

RosterMergeOutcome MergeStagedRecords(ListRegistry& r, const DownloadMergeContext& context, bool withSheets)
{
    const RosterMergeOutcome rosters = MergeDownloadedRosters(r, context.beforeRosterReplace);
    const TopicMapBuilder topicMaps = MakeTopicMapBuilder(r);
    for (const Exam* staged = r.DownloadedExams.head; staged != nullptr; staged = staged->next) {
        Exam* target = FindExam(r, staged->EID);
        const bool fresh = target == nullptr;
        if (fresh) target = NewExam();
        MergeExamDefinition(target, *staged, withSheets, topicMaps);
        if (withSheets) MergeInstanceSheets(target, *staged);
        // Appended inside the loop, so a second staged exam with the same EID finds this one and
        // updates it instead of adding another.
        if (fresh) AppendExam(r, target);
    }
    ClearDownloadedExams(r);
    return rosters;
}

void ClearStagingLists(ListRegistry& r)
{
    FreeAll(r.DownloadedSchools, FreeSchool);
    FreeAll(r.DownloadedClasses, FreeClass);
    FreeAll(r.DownloadedStudents, FreeStudent);
    FreeAll(r.DownloadedTeachers, FreeTeacher);
    ClearDownloadedExams(r);
}

RosterMergeOutcome MergeDownloadedRosters(ListRegistry& r, const std::function<void(const RosterMergeOutcome&)>& before)
{
    RosterMergeOutcome kinds;
    if (r.plainRosterIsView || UsesMySchoolInfo(r)) {
        // The roster lists stand for the own school's: nothing of the service replaces them.
        FreeAll(r.DownloadedSchools, FreeSchool);
        FreeAll(r.DownloadedClasses, FreeClass);
        FreeAll(r.DownloadedStudents, FreeStudent);
        FreeAll(r.DownloadedTeachers, FreeTeacher);
        return kinds;
    }
    // Noted before the replacing, which empties the staged lists and would leave these all false.
    kinds.schools = !r.DownloadedSchools.empty();
    kinds.classes = !r.DownloadedClasses.empty();
    kinds.students = !r.DownloadedStudents.empty();
    kinds.teachers = !r.DownloadedTeachers.empty();
    // Not called when nothing is staged. The old records still exist at this point, as Replace
    // clears them only afterwards.
    if (before && (kinds.schools || kinds.classes || kinds.students || kinds.teachers)) before(kinds);
    Replace(r.Schools, r.DownloadedSchools, ClearSchools, r);
    Replace(r.Classes, r.DownloadedClasses, ClearClasses, r);
    Replace(r.Students, r.DownloadedStudents, ClearStudents, r);
    Replace(r.Teachers, r.DownloadedTeachers, ClearTeachers, r);
    return kinds;
}

// The codes are tested in table order, not in the order they stand in the name: "FEN MAT" gives 3,
// and "HAY DIN" gives 6 because DIN comes last in the table. Without a code the downloaded course
// stays; a type such as 4 gives 0.
int CourseFromExamName(int type, std::u16string_view name, int downloaded)
{
    if (type != 1 && type != 2 && type != 3 && type != 6) return 0;
    static constexpr struct {
        std::u16string_view code;
        int course;
    } kCourses[] = {{u"TRK", 1}, {u"MAT", 2}, {u"FEN", 3}, {u"SOS", 4}, {u"ING", 5}, {u"HAY", 7}, {u"DIN", 6}};
    int course = downloaded;
    for (const auto& c : kCourses)
        if (name.find(c.code) != std::u16string_view::npos) course = c.course;
    return course;
}

// Keys of one booklet are strung together in staged list order. With sections of 20 and 10
// questions, the second one starts at q = 20, so its order entry 5 becomes 25. If only sets 1 and
// 3 are staged, booklet 2 still gets a key, of length 0.
bool JoinBookletKeys(Exam* target, const Exam& staged)
{
    // A key for every booklet up to the largest one named: a number past the
    // last booklet would make that many keys.
    int booklets = 0;
    for (const AnswerKey* k = staged.answerKeys.head; k != nullptr; k = k->next)
        if (k->Set <= kMaxBooklets) booklets = std::max(booklets, k->Set);
    bool topics = false;
    for (int b = 1; b <= booklets; ++b) {
        AnswerKey* joined = NewAnswerKey();
        std::vector<int> order, topicIds, subsects;
        std::vector<double> weights;
        bool hasOrder = false, hasTopics = false, hasSubsects = false, hasWeights = false;
        std::u16string letters;
        int q = 0;
        for (const AnswerKey* k = staged.answerKeys.head; k != nullptr; k = k->next) {
            if (k->Set != b) continue;
            // Clamped so that a bad length can't read past the staged arrays; a negative one
            // counts as an empty section.
            const int len = std::clamp(k->Len, 0, kMaxKeyQuestions);
            // A section without an array still takes its room (its own order,
            // no topic, no weight), so a later section's entries stay under
            // that section's questions.
            for (int i = 0; i < len; ++i) {
                order.push_back((k->OEs != 0 ? k->Order[i] : i) + q);
                topicIds.push_back(k->TEs != 0 ? k->Topics[i] : 0);
                subsects.push_back(k->SEs != 0 ? k->Subsects[i] : 0);
                weights.push_back(k->QWs != 0 ? k->Qweights[i] : 0.0);
            }
            hasOrder = hasOrder || k->OEs != 0;
            hasTopics = hasTopics || k->TEs != 0;
            hasSubsects = hasSubsects || k->SEs != 0;
            hasWeights = hasWeights || k->QWs != 0;
            q += len;
            letters += k->Answers.view();
        }
        if (!hasOrder) order.clear();
        if (!hasTopics) topicIds.clear();
        if (!hasSubsects) subsects.clear();
        if (!hasWeights) weights.clear();
        // The sections are merged into one, and the equal number lets the link copying in
        // exam_links.cpp treat all booklets as one key set.
        joined->Section = 1;
        joined->Set = b;
        // A booklet holds at most 200 questions; the letters are cut by the key text.
        joined->Len = std::min(q, kMaxKeyQuestions);
        joined->Answers = letters;
        // Several sections can add up to more than the fixed arrays hold: two of 120 questions
        // give 240 entries, of which 200 are copied.
        const auto n = [&](std::size_t size) { return std::min<std::size_t>(size, kMaxKeyQuestions); };
        if (!order.empty()) {
            std::copy_n(order.begin(), n(order.size()), joined->Order);
            joined->OEs = 1;
        }
        if (!topicIds.empty()) {
            std::copy_n(topicIds.begin(), n(topicIds.size()), joined->Topics);
            joined->TEs = 1;
            topics = true;
        }
        if (!subsects.empty()) {
            std::copy_n(subsects.begin(), n(subsects.size()), joined->Subsects);
            joined->SEs = 1;
        }
        if (!weights.empty()) {
            std::copy_n(weights.begin(), n(weights.size()), joined->Qweights);
            joined->QWs = 1;
        }
        AppendAnswerKey(target, joined);
    }
    return topics;
}

void MergeExamDefinition(Exam* target, const Exam& staged, bool withPublished, const TopicMapBuilder& topicMaps)
{
    target->EID = staged.EID;
    target->IID = staged.IID;
    target->ETS = staged.ETS;
    target->ExamName = staged.ExamName;
    target->Info = staged.Info;
    target->GradeID = staged.GradeID;
    target->Type = staged.Type;
    if (withPublished) target->Published = staged.Published;
    target->CrsID = static_cast<std::int8_t>(CourseFromExamName(staged.Type, staged.ExamName.view(), staged.CrsID));
    target->NumWPT = staged.NumWPT;
    target->Evaluation = staged.Evaluation;
    ClearDefinition(target);
    CopyItems(target, staged);
    if (JoinBookletKeys(target, staged)) target->ATTID = 1;
    CopyTopicLinksFromBookletA(target);
    if (target->topicMap != nullptr) FreeExamTreeMap(target->topicMap);
    target->topicMap = topicMaps ? topicMaps(target) : nullptr;
    // Has to come before BuildSubsectionMap, because it recounts each subsection's NumQS, which
    // the map copies into its nodes.
    CopySubsectLinksFromBookletA(target);
    if (target->sectionMap != nullptr) FreeExamTreeMap(target->sectionMap);
    target->sectionMap = BuildSubsectionMap(target);
}

void MergeInstanceSheets(Exam* target, const Exam& staged)
{
    if (staged.instances.empty()) return;
    // The results upload sends every sitting with its own id and the reply
    // gives them back so: each goes into the local sitting with that id. A
    // lone sitting on both sides is the same one whatever its number.
    const bool lone = staged.instances.count == 1 && target->instances.count <= 1;
    // The first local sheet of each student, per sitting, found once.
    std::unordered_map<ExamInstance*, std::unordered_map<int, Scan*>> sheetsOf;
    for (const ExamInstance* si = staged.instances.head; si != nullptr; si = si->next) {
        // With one sitting on each side, local sitting 3 takes the sheets of staged sitting 1 and
        // keeps its id. A target without sittings gives null here and gets a new one below.
        ExamInstance* instance = lone ? target->instances.head : FindExamInstance(target, si->InstanceID);
        if (instance == nullptr) {
            instance = NewExamInstance();
            instance->InstanceID = si->InstanceID >= 1 ? si->InstanceID : 1;
            AppendExamInstance(target, instance);
        }
        // Keyed by the local instance, so staged entries that lead to the same sitting share one
        // index; it is filled from the local sheets only on the first visit.
        auto [found, first] = sheetsOf.try_emplace(instance);
        std::unordered_map<int, Scan*>& sheets = found->second;
        if (first)
            for (Scan* s = instance->scans.head; s != nullptr; s = s->next) sheets.emplace(s->SID, s);
        instance->CTS = si->CTS;
        instance->ITS = InstanceTimeText(si->CTS);
        for (const Scan* ss = si->scans.head; ss != nullptr; ss = ss->next) {
            // A null entry is reserved first and filled at once if the student is new. A student
            // already indexed keeps the same Scan, so a later sheet overwrites the earlier one.
            auto [at, added] = sheets.emplace(ss->SID, nullptr);
            if (added) {
                at->second = NewScan();
                at->second->SID = ss->SID;
                AppendScan(instance, at->second);
            }
            CopyAnswers(at->second, *ss);
        }
    }
    for (auto& [instance, sheets] : sheetsOf) MarkSheetsChanged(instance);
}

// A failure to write Users.xml returns with result 3 before any staged record is merged, so the
// staging lists are still full, while the user record in memory is already the new one.
DownloadMergeResult MergeDownloadedExams(ListRegistry& r, const User& user, const DownloadMergeContext& context)
{
    User* stored = FindUser(r, user.UserID);
    if (stored == nullptr) {
        stored = NewUser();
        AppendUser(r, stored);
    }
    // The assignment below overwrites the whole record, links included; without putting these back
    // the user list would be broken at this node.
    User* next = stored->next;
    User* prev = stored->prev;
    *stored = user;
    stored->next = next;
    stored->prev = prev;
    UserStoreOptions options;
    options.serviceHostName = context.serviceHost;
    const StoreResult users = context.saveUsers ? SaveUsersXml(r, context.dbDir / "Users.xml", context.secrets, options)
                                                : StoreResult::success();
    if (!users.ok) {
        DownloadMergeResult failed;
        failed.error = users.error;
        return failed;
    }
    return MergeStaged(r, context, false);
}

DownloadMergeResult MergeExamDetails(ListRegistry& r, const DownloadMergeContext& context)
{
    return MergeStaged(r, context, true);
}

} // namespace zembrik
