#pragma once
// An exam its holder owns and frees.

#include "model/exam_records.h"

#include <memory>

namespace zembrik {

struct ExamDeleter {
    void operator()(Exam* exam) const { FreeExam(exam); }
};
using ExamPtr = std::unique_ptr<Exam, ExamDeleter>;

} // namespace zembrik
