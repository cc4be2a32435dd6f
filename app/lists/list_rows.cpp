#include "lists/list_rows.h"

#include "lists/list_lookups.h"

#include "model/record_copies.h"
#include "model/sitting_sheets.h"
#include "platform/qt_text.h"
#include "scoring/sheet_acceptance.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace zembrik {
namespace {

constexpr int kExamColumns = 7;
constexpr int kInstanceColumns = 5;
constexpr int kStudentColumns = 11;

} // namespace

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
    row.cells[3] = QString::number(SittingSheetCount(instance));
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
    const RosterIndex roster(lists);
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
        if (lastClass == nullptr || lastClass->CID != s->CID) lastClass = roster.cls(s->CID);
        if (f.grade != 0 && (lastClass == nullptr || lastClass->GradeID != f.grade)) continue;
        ListRow row;
        row.id = s->SID;
        row.cells.resize(kStudentColumns);
        row.cells[0] = QString::number(static_cast<int>(rows.size()) + 1);
        if (lastClass != nullptr) {
            if (lastClass != namedClass) {
                className = toQString(lastClass->ClassName);
                namedClass = lastClass;
            }
            row.cells[1] = className;
        }
        row.cells[2] = toQString(s->Name);
        row.cells[3] = toQString(s->Last);
        row.cells[4] = QString::number(s->ZembrikID);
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
    std::optional<RosterIndex> roster;
    // The counted sheets with their pupils' ids: a roll of a hundred thousand
    // is gone through without reading a sheet.
    const std::shared_ptr<const CountedSheets> counted = SittingSheetIndex(exam, f.instance);
    for (const CountedSheets::Listed& sheet : counted->inListOrder()) {
        if (std::binary_search(listed.begin(), listed.end(), sheet.studentId)) continue;
        if (!roster) roster.emplace(lists);
        const Student* s = roster->student(sheet.studentId);
        if (s == nullptr) {
            ++out.notOnRoster;
            continue;
        }
        if (f.school > 0 && s->ScID != f.school) continue;
        if (f.cls > 0 && s->CID != f.cls) continue;
        const Class* c = roster->cls(s->CID);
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
