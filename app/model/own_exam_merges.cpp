/*
 * Folds the staged exams of the registry into its own-exam list, then saves the database file.
 * Both public merges run through Merge, which has each staged exam handled by MergeFull or
 * MergeNarrow and saves only when that went through. An exam found by GlobalID is overwritten in
 * place and gets a new EID when another exam holds its own; one not found is built and appended by
 * the full merge and passed over by the narrow one. Staged instances end up in a single local
 * instance, the first, where sheets are matched by student.
 */
#include "model/own_exam_merges.h"

#include "model/database_save.h"
#include "model/record_copies.h"
#include "model/run_log.h"
#include "model/topic_maps.h"
#include "model/utf.h"

#include <climits>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace zembrik {

namespace {

template <class T>
T* CopyItem(const T& source)
{
    // The plain copy also takes the source's links, which still point into the staged list, so
    // they are cleared before the copy is appended elsewhere.
    T* copy = new T(source);
    copy->next = copy->prev = nullptr;
    return copy;
}

// Restarts a counter below 1 at 1, so a counter of 0 hands out 1 and is left at 2. INT_MAX is
// refused because the increment would overflow.
int TakeNextMyExamId(ListRegistry& r)
{
    if (r.NextMyExamId < 1) r.NextMyExamId = 1;
    if (r.NextMyExamId == INT_MAX) throw std::runtime_error("no own exam id is left");
    return r.NextMyExamId++;
}

// The sheets of one target instance by student: the first sheet of each,
// found once per instance instead of a search per sheet.
class SheetIndex {
public:
    explicit SheetIndex(ExamInstance* instance) : instance_(instance)
    {
        // emplace keeps an entry that exists, so of two sheets with the same SID the earlier one
        // in the list is used.
        for (Scan* s = instance->scans.head; s != nullptr; s = s->next) sheets_.emplace(s->SID, s);
    }
    // The sheet of the student, appended when there is none.
    Scan* sheetOf(int sid)
    {
        auto [at, added] = sheets_.emplace(sid, nullptr);
        if (added) {
            at->second = NewScan();
            at->second->SID = sid;
            AppendScan(instance_, at->second);
        }
        return at->second;
    }

private:
    ExamInstance* instance_;
    std::unordered_map<int, Scan*> sheets_;
};

// Set and Answers are overwritten in either case. With withItems the target's own fibs and essays
// are freed first, so merging the same sheet twice replaces them, and a source without any leaves
// the target without any.
void CopyAnswers(Scan* target, const Scan& source, bool withItems)
{
    target->Set = source.Set;
    target->Answers = source.Answers;
    if (!withItems) return;
    FreeAll(target->fibs, [](Fib* f) { delete f; });
    FreeAll(target->essays, [](Essay* e) { delete e; });
    for (const Fib* f = source.fibs.head; f != nullptr; f = f->next) AppendScanFib(target, CopyItem(*f));
    for (const Essay* e = source.essays.head; e != nullptr; e = e->next) AppendScanEssay(target, CopyItem(*e));
}

void MergeSheets(SheetIndex& index, ExamInstance* target, const ExamInstance& staged, bool withItems)
{
    // Target sheets of students who are not staged stay untouched; if a student is staged twice,
    // the later sheet wins.
    for (const Scan* s = staged.scans.head; s != nullptr; s = s->next)
        CopyAnswers(index.sheetOf(s->SID), *s, withItems);
    MarkSheetsChanged(target);
}

void SetTime(ExamInstance* instance, std::uint32_t cts, bool withText)
{
    instance->CTS = cts;
    if (withText) instance->ITS = InstanceTimeText(cts);
}

// A new first instance for an exam that has none.
ExamInstance* AddInstance(Exam* exam, const ExamInstance& staged)
{
    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = exam->instances.tail != nullptr ? exam->instances.tail->InstanceID + 1 : 1;
    SetTime(instance, staged.CTS, true);
    AppendExamInstance(exam, instance);
    return instance;
}

// A local EID that another own exam holds makes way for a fresh one.
void ResolveEidClash(ListRegistry& r, Exam* exam)
{
    for (const Exam* x = r.MyExams.head; x != nullptr; x = x->next)
        if (x != exam && x->EID == exam->EID && x->GlobalID != exam->GlobalID) exam->EID = TakeNextMyExamId(r);
}

Exam* LocalCopyOf(const ListRegistry& r, const Exam& staged)
{
    // Exams never sent carry GlobalID 0: they are no copy of anything.
    return staged.GlobalID >= 1 ? FindMyExamByGlobalId(r, staged.GlobalID) : nullptr;
}

void MergeFull(ListRegistry& r, Exam* staged, const TopicMapBuilder& topicMaps)
{
    if (staged->GlobalID < 1) {
        // No later reply can find it again: appended, it would come back as
        // a new copy on every reload.
        WriteRunLog("Downloaded own exam \"" + Utf16ToUtf8(staged->ExamName.view()) + "\" has no service id (" +
                    std::to_string(staged->GlobalID) + "); not merged.");
        return;
    }
    if (Exam* local = LocalCopyOf(r, *staged)) {
        CopyExam(local, staged, topicMaps);
        // Checked after the copy, so that the test sees the EID the exam now holds.
        ResolveEidClash(r, local);
        for (const ExamInstance* i = staged->instances.head; i != nullptr; i = i->next) {
            // Read anew for each staged instance: one added in the first round is the target of
            // the next, and the last staged time stays.
            ExamInstance* target = local->instances.head;
            if (target != nullptr)
                SetTime(target, i->CTS, true);
            else
                target = AddInstance(local, *i);
            SheetIndex index(target);
            MergeSheets(index, target, *i, true);
        }
        return;
    }
    Exam* fresh = NewExam();
    try {
        CopyExam(fresh, staged, topicMaps);
        fresh->EID = TakeNextMyExamId(r);
    } catch (...) {
        // The exam is in no list yet, so nothing else would free it.
        FreeExam(fresh);
        throw;
    }
    // Staged times 100, 200 and 300 give one instance with CTS 300 but the ITS text of 100.
    ExamInstance* target = nullptr;
    std::unique_ptr<SheetIndex> index;
    for (const ExamInstance* i = staged->instances.head; i != nullptr; i = i->next) {
        if (target == nullptr) {
            target = AddInstance(fresh, *i);
            index = std::make_unique<SheetIndex>(target);
        } else {
            // Later instances bring their time, not their text.
            SetTime(target, i->CTS, false);
        }
        MergeSheets(*index, target, *i, true);
    }
    AppendMyExam(r, fresh);
}

void MergeNarrow(ListRegistry& r, Exam* staged, const TopicMapBuilder& topicMaps)
{
    Exam* local = LocalCopyOf(r, *staged);
    if (local == nullptr) return;
    CopyExam(local, staged, topicMaps);
    ResolveEidClash(r, local);
    for (const ExamInstance* i = staged->instances.head; i != nullptr; i = i->next) {
        // An exam with an instance keeps its sheets; just the time changes. Otherwise the first
        // staged instance is added with its sheets, without fibs and essays, and those after it
        // land here again.
        if (ExamInstance* target = local->instances.head) {
            SetTime(target, i->CTS, true);
            continue;
        }
        ExamInstance* target = AddInstance(local, *i);
        SheetIndex index(target);
        MergeSheets(index, target, *i, false);
    }
}

DownloadMergeResult Merge(ListRegistry& r, const DownloadMergeContext& context, bool full)
{
    DownloadMergeResult out;
    try {
        MergeStagedMyExams(r, full);
    } catch (const std::exception& e) {
        // What was merged stays merged; the staged copies stay staged.
        out.error = e.what();
        return out;
    }
    DatabaseSaveOptions options;
    options.serviceHostName = context.serviceHost;
    const StoreResult saved =
        SaveDatabaseXml(r, context.dbDir / "ZembrikData.xml", context.secrets, context.status, options);
    // A save that reports nothingWritten is no failure here, so the merge still counts as done
    // with result 1.
    if (!saved.ok && !saved.nothingWritten) {
        out.error = saved.error;
        return out;
    }
    out.result = 1;
    return out;
}

} // namespace

void MergeStagedMyExams(ListRegistry& r, bool full)
{
    const TopicMapBuilder topicMaps = MakeTopicMapBuilder(r);
    for (Exam* staged = r.DownloadedExams.head; staged != nullptr; staged = staged->next)
        (full ? MergeFull : MergeNarrow)(r, staged, topicMaps);
    ClearDownloadedExams(r);
}

DownloadMergeResult MergeDownloadedMyExams(ListRegistry& r, const DownloadMergeContext& context)
{
    return Merge(r, context, true);
}

DownloadMergeResult UpdateExistingMyExams(ListRegistry& r, const DownloadMergeContext& context)
{
    return Merge(r, context, false);
}

} // namespace zembrik
