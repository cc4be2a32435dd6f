#pragma once
// The rows of the own exam list: status, filters and row colours, built from
// the my-exams list.

#include "lists/list_sort.h"

#include "model/list_registry.h"

#include <QString>

#include <vector>

namespace zembrik {

// 3 locked, 2 published, 4 not on the web service, 1 shared there.
int MyExamStatusCode(const Exam& exam);

struct MyExamListFilter {
    int grade = 0;  // GradeID, 0 all
    int type = 0;   // own type, 0 all
    int status = 0; // status code, 0 all
    // "Name Last" of the creator; empty: every creator.
    QString creator;
    // The logged-in user's type: a student (4) sees published or locked exams only.
    int userType = 0;
};

struct MyExamListResult {
    std::vector<ListRow> rows;
    // The creator names of the listed rows, in list order, each once.
    std::vector<QString> creators;
};

// Columns 0 to 8 (7 the status word); an exam whose creator's name is
// incomplete loses its creator in the record.
MyExamListResult MyExamRows(ListRegistry& lists, const MyExamListFilter& filter);
ListRow MyExamRow(const Exam& exam, int number);

} // namespace zembrik
