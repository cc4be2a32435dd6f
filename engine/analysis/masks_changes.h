#pragma once
// Downloaded masks (the highest choice that counts per question of a sheet
// design) and changes (areas whose marked cells read as another text).

#include "analysis/database.h"
#include "analysis/engine_log.h"

#include <string>

namespace zembrik::engine {

struct mask {
    int tid;
    int maskId;
    int qid;
    int maxChoices;
    mask* next;
    mask* prev;
};

struct change {
    int tid;
    int changeId;
    int xStart;
    int xEnd;
    int yStart;
    int yEnd;
    int changeType;
    char changeTo[8];
    change* next;
    change* prev;
};

class MasksDB final : public Database<mask> {
public:
    // Not ok when the file does not load (contents kept); records that do
    // not read are logged and dropped.
    FileResult load(const std::string& path);
    mask* findMask(int tid, int maskId, int qid) const;
};

class ChangesDB final : public Database<change> {
public:
    FileResult load(const std::string& path);
    // Null for layout 70; else the first change of (tid, changeId) whose
    // inclusive area holds column x, row y.
    change* findChangeAt(int layoutNumber, int tid, int changeId, int x, int y) const;
};

} // namespace zembrik::engine
