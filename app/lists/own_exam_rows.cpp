/*
 * Builds the rows of the own exam list in one pass over the registry's linked list. An exam that
 * passes the filters becomes a row with nine text cells, a sort key and a colour, and its
 * creator's name is gathered once for the result. The status is derived from three exam fields,
 * and the status filter and the status cell share that derivation. The pass also writes to the
 * records: an incomplete creator is dropped from the exam itself.
 */
#include "lists/own_exam_rows.h"

#include "lists/list_lookups.h"

#include "model/lookup_texts.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"

#include <algorithm>

namespace zembrik {

// The order of the tests is the rule: a lock outranks publication, so an exam with both flags set
// gives 3.
int MyExamStatusCode(const Exam& exam)
{
    if (exam.Locked != 0) return 3;
    if (exam.Published != 0) return 2;
    if (exam.GlobalID <= 0) return 4;
    return 1;
}

namespace {

QString CreatorName(const Exam& exam)
{
    if (exam.CreatedBy <= 0) return QString();
    return toQString(exam.CreatedName) + QLatin1Char(' ') + toQString(exam.CreatedLastName);
}

} // namespace

ListRow MyExamRow(const Exam& exam, int number)
{
    ListRow row;
    row.id = exam.EID;
    row.cells.resize(9);
    row.cells[0] = QString::number(number);
    const int type = exam.MyType;
    if (type >= 0 && static_cast<std::size_t>(type) < LookupMyExamTypes.size())
        row.cells[1] = toQString(LookupMyExamTypes[static_cast<std::size_t>(type)]);
    row.cells[2] = toQString(GradeName(exam.GradeID));
    row.grade = exam.GradeID;
    row.cells[3] = toQString(exam.ExamName);
    row.cells[4] = toQString(exam.Info);
    if (exam.answerKeys.head != nullptr) row.cells[5] = QString::number(exam.answerKeys.head->Len);
    if (exam.instances.count > 0) row.cells[6] = QString::number(exam.instances.count);
    // Codes 1 to 4 pick texts 23 to 26, so a locked exam, code 3, shows text 25.
    row.cells[7] = toQString(GetText("NoForm", "ListColumn", 22 + MyExamStatusCode(exam)));
    const QString creator = CreatorName(exam);
    row.cells[8] = creator.isEmpty() ? QStringLiteral("-") : creator;
    row.sortKey = exam.instances.head != nullptr ? static_cast<qint64>(exam.instances.head->CTS) : 0;
    return row;
}

MyExamListResult MyExamRows(ListRegistry& lists, const MyExamListFilter& filter)
{
    MyExamListResult out;
    for (Exam* exam = lists.MyExams.head; exam != nullptr; exam = exam->next) {
        // A creator without a full name is no creator; the next save keeps that.
        if (exam->CreatedBy > 0 && (exam->CreatedName.empty() || exam->CreatedLastName.empty())) exam->CreatedBy = 0;
        if (filter.grade != 0 && filter.grade != exam->GradeID) continue;
        if (filter.type != 0 && filter.type != exam->MyType) continue;
        if (filter.status > 0 && filter.status != MyExamStatusCode(*exam)) continue;
        const QString creator = CreatorName(*exam);
        if (!filter.creator.isEmpty() && creator != filter.creator) continue;
        if (exam->DeletedFromInternet != 0) continue;
        QColor colour;
        if (exam->Published != 0 || exam->Locked != 0)
            colour = exam->Locked != 0 ? QColor(Qt::red) : QColor(0, 0x80, 0);
        else if (filter.userType == 4)
            continue;
        else
            colour = exam->GlobalID > 0 ? QColor(Qt::black) : QColor(Qt::gray);
        // Numbered by the rows kept so far, so filtered exams leave no gaps: after two listed rows
        // the next one is 3.
        ListRow row = MyExamRow(*exam, static_cast<int>(out.rows.size()) + 1);
        row.colour = colour;
        out.rows.push_back(std::move(row));
        if (!creator.isEmpty() && std::find(out.creators.begin(), out.creators.end(), creator) == out.creators.end())
            out.creators.push_back(creator);
    }
    return out;
}

} // namespace zembrik
