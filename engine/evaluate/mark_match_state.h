#pragma once
// What one matching pass learns about the timing marks of a sheet.

#include "analysis/engine_records.h"

namespace zembrik::engine {

// A timing mark that two tracks were matched to.
struct MarkDuplicate {
    int mark;
    int firstId;
    int laterId;
};

struct MarkMatchState {
    static constexpr int kMarks = 100;

    const answer_key_item* rowTimingItem = nullptr;
    const answer_key_item* columnTimingItem = nullptr;
    double columnMarkSeenX[kMarks] = {};
    double rowMarkSeenY[kMarks] = {};
    double columnMarkOffset[kMarks] = {};
    double rowMarkOffset[kMarks] = {};
    int columnMarkHits[kMarks] = {};
    int rowMarkHits[kMarks] = {};
    MarkDuplicate columnDuplicateMarks[kMarks] = {};
    MarkDuplicate rowDuplicateMarks[kMarks] = {};
};

} // namespace zembrik::engine
