#pragma once
// The exams and exam details replies: each exam element becomes a fresh
// staged exam or an order to remove a local one, kept in reply order. Built
// on the client's worker; applied on the UI thread.

#include "model/list_registry.h"

#include <tinyxml2.h>

#include <functional>
#include <vector>

namespace zembrik {

// The login's exam list, or the details with the service's own fields,
// instances and sheets.
enum class ExamsReader { Exams, Details };

struct ExamReplyEffect {
    Exam* staged = nullptr; // owned until staged
    int removeEID = 0;      // with no staged exam: remove this local exam
};

struct ExamsWalk {
    std::vector<ExamReplyEffect> effects;
    // A Result of 0.
    bool refused = false;
    // The details reply named a non-zero Result.
    bool succeeded = false;

    ExamsWalk() = default;
    ExamsWalk(const ExamsWalk&) = delete;
    ExamsWalk& operator=(const ExamsWalk&) = delete;
    ~ExamsWalk();
};

// Walks the root's children into `out`; throws WebError when a number does
// not convert, leaving in `out` what came before (not the exam being read).
void WalkExamsReply(const tinyxml2::XMLElement& root, ExamsReader reader, ExamsWalk& out);

// Applies the effects in reply order: stages the exams and removes the local
// exams named, calling `beforeRemove` with each just before it is freed.
// Returns the number of exams staged or removed.
int ApplyExamsWalk(ListRegistry& lists, ExamsWalk& walk, const std::function<void(Exam*)>& beforeRemove = {});

} // namespace zembrik
