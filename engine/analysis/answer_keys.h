#pragma once
// Answer-key layouts: the list that owns them, their lookups and edits, and
// the matching of a blob against a numbered cell.

#include "analysis/database.h"
#include "analysis/engine_records.h"

#include <string>

namespace zembrik::engine {

class GenericTemplateDB;

// Frees a layout with its items, choices, labels and crops.
void releaseLayout(answer_key* key);

// True for the values of ANSWER_KEY_MODE; a file's other numbers must not
// become one.
bool isKnownKeyMode(int mode);

class AnswerKeyDB : public Database<answer_key> {
public:
    AnswerKeyDB() = default;
    ~AnswerKeyDB() override;

    // A layout lent by a generic template is only unlinked, never freed here.
    void releaseRecord(answer_key* key) override;

    // Reads `folder`/templeyt.tmt; an unopenable file leaves the list as it was.
    void loadTemplateFile(const std::string& folder);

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

    // Links `layout`, owned by `lender`, right after `anchor`; a layout lent
    // before is unlinked first and goes back to its lender alone.
    void lendLayout(answer_key* anchor, answer_key* layout, GenericTemplateDB* lender);
    answer_key* lentLayout() const { return lentLayout_; }
    void unlinkLentLayout();
    void lenderGone() { lender_ = nullptr; }

    double densityMin = 0.4;
    double densityMax = 1.5;
    double aspectLimit = 1.7;
    int sizeLimit = 9;
    int spareLimit = 12;
    double spareFactor = 2.5;
    double sessionAspectLimit = 2.0;
    int sessionSizeLimit = 15;

private:
    answer_key* lentLayout_ = nullptr;
    GenericTemplateDB* lender_ = nullptr;
};

// The student keys of one sheet: layouts built from its marks.
class StudentKeyDB : public Database<answer_key> {
public:
    ~StudentKeyDB() override { clear(); }
    void releaseRecord(answer_key* key) override { releaseLayout(key); }
};

} // namespace zembrik::engine
