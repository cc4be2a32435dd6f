#pragma once
// Answer-key layouts: the list that owns them, their lookups and edits, and
// the matching of a blob against a numbered cell.

#include "analysis/database.h"
#include "analysis/engine_log.h"
#include "analysis/engine_records.h"
#include "analysis/mark_limits.h"

#include <string>
#include <vector>

namespace zembrik::engine {

// Frees a layout with its items, choices, labels and crops.
void releaseLayout(answer_key* key);

// The layouts of one engine. A layout lent by a generic template (see
// LayoutStore) is only unlinked, never freed, here.
class AnswerKeyDB final : public Database<answer_key> {
public:
    // Reads `folder`/templeyt.tmt. A file that cannot be opened leaves the
    // list as it was (not ok, not logged: a missing file is no fault); a
    // layout that is cut short or out of range ends the reading (logged),
    // the layouts before it stay.
    FileResult loadTemplateFile(const std::string& folder);

    static answer_key_item* newItem();
    static answer_key_choice* newChoice();
    static template_label_info* newLabel();
    static crop_info* newCrop();
    static int appendItem(answer_key* key, answer_key_item* item);
    static int appendChoice(answer_key_item* item, answer_key_choice* choice);
    static int appendLabel(answer_key* key, template_label_info* label);
    static int appendCrop(answer_key* key, crop_info* crop);

    answer_key* findKey(int keyNumber) const;
    static answer_key_item* findItem(const answer_key* key, int mode, int number);
    static answer_key_choice* findChoiceAtCell(const answer_key* key, int x, int y);
    static answer_key_item* findItemAtCell(const answer_key* key, int x, int y);
    static answer_key_choice* findChoiceInItem(const answer_key_item* item, int x, int y);
    static template_label_info* findLabel(const answer_key* key, int type);
    static crop_info* findCrop(const answer_key* key, int qid);

    static void choiceExtent(const answer_key_item* first, double& minX, double& minY, double& maxX, double& maxY);
    static answer_key_choice* copyChoice(answer_key_choice* dst, const answer_key_choice* src);
    static answer_key_item* removeSingleChoice(answer_key_item* item);
    static void removeChoice(answer_key_item* item, answer_key_choice* choice);

    static bool nearestGridCell(const answer_key* key, const pix_track* blob, int& column, int& row,
                                const double* columnPositions, const double* rowPositions);
    int matchNumberMark(pix_track* blob, const answer_key* key, int& rejected, const double* columnPositions,
                        const double* rowPositions) const;

    // The limits matchNumberMark holds a blob to.
    const MarkLimits& markLimits() const { return limits_; }
    void setMarkLimits(const MarkLimits& limits) { limits_ = limits; }

private:
    MarkLimits limits_ = kMarkLimits;
};

// The choice at each grid cell of one layout, the one findChoiceAtCell
// gives, so that matching many blobs against a large layout does not walk
// the layout for every look-up. Valid only while the layout's choices stay
// as they were when it was built; a look-up in another layout walks that
// layout as findChoiceAtCell does.
class ChoiceCellIndex final {
public:
    void build(const answer_key* key);
    void clear();
    answer_key_choice* find(const answer_key* key, int x, int y) const;

private:
    const answer_key* key_ = nullptr;
    int minX_ = 0, minY_ = 0, columns_ = 0, rows_ = 0;
    std::vector<answer_key_choice*> cells_;
};

// Builds the index on construction and clears it when the scope ends.
class ScopedCellIndex final {
public:
    ScopedCellIndex(ChoiceCellIndex& index, const answer_key* key) : index_(index) { index_.build(key); }
    ~ScopedCellIndex() { index_.clear(); }
    ScopedCellIndex(const ScopedCellIndex&) = delete;
    ScopedCellIndex& operator=(const ScopedCellIndex&) = delete;

private:
    ChoiceCellIndex& index_;
};

// The student keys of one sheet: layouts built from its marks.
class StudentKeyDB final : public Database<answer_key> {};

} // namespace zembrik::engine
