#pragma once
// The own exams reply: every exam element becomes a complete staged exam, or
// the order to remove the own exam of its GlobalID. Built on the client's
// worker, applied on the UI thread in reply order.

#include "model/list_registry.h"

#include <tinyxml2.h>

#include <functional>
#include <vector>

namespace zembrik {

struct OwnExamEffect {
    Exam* staged = nullptr; // owned until staged
    int removeGlobalId = 0; // with no staged exam: remove the own exam of this GlobalID
};

struct OwnExamsWalk {
    std::vector<OwnExamEffect> effects;
    // The largest EID read, staged, dropped or removal alike (0: none).
    int maxEid = 0;
    bool refused = false;
    // A non-zero Result was read.
    bool succeeded = false;

    OwnExamsWalk() = default;
    OwnExamsWalk(const OwnExamsWalk&) = delete;
    OwnExamsWalk& operator=(const OwnExamsWalk&) = delete;
    ~OwnExamsWalk();
};

// Walks the "MyExams" root into `out`; throws WebError when a number does
// not convert (an EID of the largest int included, as no id may follow it),
// leaving in `out` what came before.
void WalkOwnExamsReply(const tinyxml2::XMLElement& root, OwnExamsWalk& out);

// Raises NextMyExamId past the EIDs read, stages the exams and removes the
// own exams named, calling `beforeRemove` with each just before it is freed.
// Returns the number of exams staged or removed.
int ApplyOwnExamsWalk(ListRegistry& lists, OwnExamsWalk& walk, const std::function<void(Exam*)>& beforeRemove = {});

// Raises a next-id counter past `id` without overflow.
void RaiseNextId(int& next, int id);

} // namespace zembrik
