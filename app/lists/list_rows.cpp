#include "lists/list_rows.h"

#include "lists/list_lookups.h"

#include "model/id_table.h"
#include "model/record_copies.h"
#include "model/sitting_sheets.h"
#include "platform/qt_text.h"
#include "scoring/sheet_acceptance.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace zembrik {
namespace {

constexpr int kExamColumns = 7;
constexpr int kInstanceColumns = 5;
constexpr int kStudentColumns = 11;

int IdOf(const Class& c) { return c.CID; }
int IdOf(const Student& s) { return s.SID; }

// The roll's classes (or pupils) by id, the first of equal ids as the list
// finders give them, in one flat table: a list of the whole roll must not
// leave a heap block per pupil behind it.
template <class T>
IdTable<const T> ById(const T* head, int count)
{
    IdTable<const T> table;
    table.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (const T* r = head; r != nullptr; r = r->next) table.emplace(IdOf(*r), r);
    return table;
}

} // namespace

QString SharedRowTexts::text(std::u16string_view t)
{
    const auto found = texts_.find(t);
    if (found != texts_.end()) return found->second;
    QString made = toQString(t);
    if (texts_.size() < kShared) texts_.emplace(std::u16string(t), made);
    return made;
}

QString SharedRowTexts::number(int n)
{
    const auto found = numbers_.find(n);
    if (found != numbers_.end()) return found->second;
    QString made = QString::number(n);
    if (numbers_.size() < kShared) numbers_.emplace(n, made);
    return made;
}

const QString& RowNumberText(int number)
{
    // Made up to the longest list yet; past the bound, one at a time.
    constexpr int kKept = 1 << 21;
    thread_local std::vector<QString> made;
    thread_local QString once;
    if (number < 1 || number > kKept) {
        once = QString::number(number);
        return once;
    }
    // Grown as a vector grows by itself: a list asks for its numbers one
    // more at a time, and room for exactly one more each time would move
    // every number made so far on every row.
    for (int n = static_cast<int>(made.size()) + 1; n <= number; ++n) made.push_back(QString::number(n));
    return made[static_cast<std::size_t>(number - 1)];
}

ListRow ExamRow(const Exam& exam, int number)
{
    ListRow row;
    row.id = exam.EID;
    row.cells.resize(kExamColumns);
    row.cells[0] = QString::number(number);
    row.cells[1] = toQString(ExamTypeName(exam.Type));
    row.cells[2] = toQString(GradeName(exam.GradeID));
    row.grade = exam.GradeID;
    row.cells[3] = toQString(exam.ExamName);
    row.cells[4] = toQString(exam.Info);
    if (const AnswerKey* key = exam.answerKeys.head) row.cells[5] = QString::number(key->Len);
    if (exam.instances.count > 0) row.cells[6] = QString::number(exam.instances.count);
    row.colour = exam.Published != 0 ? QColor(Qt::darkGreen) : QColor(Qt::black);
    return row;
}

std::vector<ListRow> ExamRows(const ListRegistry& lists, const ExamListFilter& f)
{
    std::vector<ListRow> rows;
    for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next) {
        if (f.grade != 0 && f.grade != e->GradeID) continue;
        if (f.type != 0 && f.type != e->Type) continue;
        if (f.course != 0 && f.course != e->CrsID) continue;
        if (e->Published == 0 && f.userType == 4) continue;
        rows.push_back(ExamRow(*e, static_cast<int>(rows.size()) + 1));
    }
    return rows;
}

ListRow InstanceRow(const Exam& exam, const ExamInstance& instance, int number)
{
    ListRow row;
    row.id = instance.InstanceID;
    row.cells.resize(kInstanceColumns);
    row.cells[0] = QString::number(number);
    row.cells[1] = toQString(exam.ExamName);
    row.cells[2] = toQString(instance.ITS);
    // The sitting's shared index: one pupil, one sheet, whichever the exam
    // counts, and a click on a large sitting builds it once.
    row.cells[3] = QString::number(SittingSheetIndex(&exam, &instance)->count());
    row.cells[4] = toQString(instance.STS);
    return row;
}

// One sheet counts per pupil, whichever it is: no exam is needed to count them.
int SittingSheetCount(const ExamInstance& instance) { return CountedSheets(nullptr, &instance).count(); }

std::vector<ListRow> InstanceRows(const Exam& exam)
{
    std::vector<ListRow> rows;
    for (const ExamInstance* i = exam.instances.head; i != nullptr; i = i->next)
        rows.push_back(InstanceRow(exam, *i, static_cast<int>(rows.size()) + 1));
    return rows;
}

std::vector<ListRow> StudentRows(const ListRegistry& lists, const StudentListFilter& f)
{
    std::vector<ListRow> rows;
    // Scoring counts every sheet of the sitting, so its students stay listed
    // beside their results.
    // Made at the first pupil the roster leaves out.
    std::optional<std::vector<int>> withSheet;
    const auto hasSheet = [&](int sid) {
        if (!withSheet) {
            withSheet.emplace();
            if (f.instance != nullptr)
                for (const Scan* sheet = f.instance->scans.head; sheet != nullptr; sheet = sheet->next)
                    withSheet->push_back(sheet->SID);
            std::sort(withSheet->begin(), withSheet->end());
        }
        return std::binary_search(withSheet->begin(), withSheet->end(), sid);
    };
    const IdTable<const Class> classes = ById(lists.Classes.head, lists.Classes.count);
    SharedRowTexts shared;
    const Class* lastClass = nullptr;
    // One copy of a class's name for all its rows.
    const Class* namedClass = nullptr;
    QString className;
    for (const Student* s = lists.Students.head; s != nullptr; s = s->next) {
        if (f.school > 0 && s->ScID != f.school) continue;
        if (f.cls > 0 && s->CID != f.cls) continue;
        bool rostered = true;
        if (f.catalogueExam != nullptr)
            rostered = StudentTakesExam(s, f.catalogueExam->EID);
        else if (f.myExam != nullptr)
            rostered = s->MyENA == 0 || f.developerMode;
        if (!rostered && !hasSheet(s->SID)) continue;
        if (f.userType == 4 && s->SID != f.userId) continue;
        if (f.userType == 5 && s->PUID != f.userId) continue;
        if (lastClass == nullptr || lastClass->CID != s->CID) lastClass = classes.find(s->CID);
        if (f.grade != 0 && (lastClass == nullptr || lastClass->GradeID != f.grade)) continue;
        ListRow row;
        row.id = s->SID;
        row.cells.resize(kStudentColumns);
        row.cells[0] = RowNumberText(static_cast<int>(rows.size()) + 1);
        if (lastClass != nullptr) {
            if (lastClass != namedClass) {
                className = toQString(lastClass->ClassName);
                namedClass = lastClass;
            }
            row.cells[1] = className;
        }
        row.cells[2] = shared.text(s->Name.view());
        row.cells[3] = shared.text(s->Last.view());
        row.cells[4] = shared.number(s->ZembrikID);
        rows.push_back(std::move(row));
    }
    return rows;
}

UnlistedSheets UnlistedSittingSheets(const ListRegistry& lists, const StudentListFilter& f,
                                     const std::vector<ListRow>& rows)
{
    UnlistedSheets out;
    const Exam* exam = f.catalogueExam != nullptr ? f.catalogueExam : f.myExam;
    // A pupil's own login sees his row only: the others' sheets are not his to count.
    if (exam == nullptr || f.instance == nullptr || f.userType == 4 || f.userType == 5) return out;
    std::vector<int> listed;
    listed.reserve(rows.size());
    for (const ListRow& row : rows) listed.push_back(row.id);
    std::sort(listed.begin(), listed.end());
    // The roster is looked through only when a sheet is left out.
    std::optional<IdTable<const Student>> pupils;
    std::optional<IdTable<const Class>> classes;
    // The counted sheets with their pupils' ids: a roll of a hundred thousand
    // is gone through without reading a sheet.
    const std::shared_ptr<const CountedSheets> counted = SittingSheetIndex(exam, f.instance);
    for (const CountedSheets::Listed& sheet : counted->inListOrder()) {
        if (std::binary_search(listed.begin(), listed.end(), sheet.studentId)) continue;
        if (!pupils) {
            pupils.emplace(ById(lists.Students.head, lists.Students.count));
            classes.emplace(ById(lists.Classes.head, lists.Classes.count));
        }
        const Student* s = pupils->find(sheet.studentId);
        if (s == nullptr) {
            ++out.notOnRoster;
            continue;
        }
        if (f.school > 0 && s->ScID != f.school) continue;
        if (f.cls > 0 && s->CID != f.cls) continue;
        const Class* c = classes->find(s->CID);
        if (exam->GradeID != 0 && (c == nullptr || c->GradeID != exam->GradeID)) ++out.otherGrade;
    }
    return out;
}

std::vector<UncountedSheet> UncountedSittingSheets(const Exam& exam, const ExamInstance& instance)
{
    const std::shared_ptr<const CountedSheets> sheets = SittingSheetIndex(&exam, &instance);
    const CountedSheets& counted = *sheets;
    if (counted.count() == instance.scans.count) return {};
    struct Pupil {
        int sheets = 0;
        int countedPlace = 0;
        int countedBooklet = 0;
    };
    std::unordered_map<int, Pupil> pupils;
    std::vector<UncountedSheet> out;
    for (const Scan* s = instance.scans.head; s != nullptr; s = s->next) {
        Pupil& pupil = pupils[s->SID];
        const int place = ++pupil.sheets;
        if (counted.counts(s)) {
            pupil.countedPlace = place;
            pupil.countedBooklet = s->Set;
        } else {
            out.push_back({s->SID, place, s->Set, 0, 0});
        }
    }
    for (UncountedSheet& u : out) {
        const Pupil& pupil = pupils[u.studentId];
        u.countedPlace = pupil.countedPlace;
        u.countedBooklet = pupil.countedBooklet;
    }
    return out;
}

int NextInstanceId(const Exam& exam)
{
    return exam.instances.tail != nullptr ? exam.instances.tail->InstanceID + 1 : 1;
}

} // namespace zembrik
