#pragma once
// Small answer keys and records for the sheet tests.

#include "sheets/sheet_steps.h"

#include "model/exam_ptr.h"
#include "model/exam_records.h"
#include "model/language_file.h"
#include "model/roster_records.h"
#include "model/ui_text_tables.h"

#include <zembrik/zembrik_web_engine.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

namespace zembrik::test {

// The shipped Turkish texts for the length of a test: messages are checked as shown.
struct TurkishTexts {
    TurkishTexts()
    {
        std::shared_ptr<TextTableSet> set;
        if (ParseLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_tr.xml", set).ok)
            InstallTextTables(set);
    }
    ~TurkishTexts() { InstallTextTables(nullptr); }
    TurkishTexts(const TurkishTexts&) = delete;
    TurkishTexts& operator=(const TurkishTexts&) = delete;
};

// An answer key whose items and choices live as long as the builder.
class KeyBuilder {
public:
    explicit KeyBuilder(int numberCount = 4) { key_.numberCount = numberCount; }
    answer_key_item& Item()
    {
        answer_key_item& item = items_.emplace_back();
        if (key_.lastItem) {
            key_.lastItem->next = &item;
            item.prev = key_.lastItem;
        } else {
            key_.firstItem = &item;
        }
        key_.lastItem = &item;
        ++key_.itemCount;
        return item;
    }
    answer_key_choice& Choice(answer_key_item& item, int type, int itemNumber, int valueCode, double cx, double cy)
    {
        answer_key_choice& c = choices_.emplace_back();
        c.type = type;
        c.itemNumber = itemNumber;
        c.valueCode = valueCode;
        c.centreX = cx;
        c.centreY = cy;
        if (item.lastChoice) {
            item.lastChoice->next = &c;
            c.prev = item.lastChoice;
        } else {
            item.firstChoice = &c;
        }
        item.lastChoice = &c;
        ++item.choiceCount;
        return c;
    }
    // A grid of digit bubbles: `columns` items of ten choices of `type`,
    // digit d of column k at (0.05 k, 0.05 + 0.05 d).
    void DigitGrid(int type, int columns, double x0 = 0.0, double y0 = 0.0)
    {
        for (int k = 1; k <= columns; ++k) {
            answer_key_item& item = Item();
            for (int digit = 0; digit <= 9; ++digit)
                Choice(item, type, k, digit + 6, x0 + 0.05 * k, y0 + 0.05 + 0.05 * digit);
        }
    }
    // Six session bubbles on one item.
    void Sessions(double x0 = 0.9, double y0 = 0.1)
    {
        answer_key_item& item = Item();
        for (int k = 1; k <= 6; ++k) Choice(item, 18, 1, 24 + k, x0, y0 + 0.02 * k);
    }
    const answer_key* key() const { return &key_; }
    answer_key* key() { return &key_; }

private:
    answer_key key_{};
    std::deque<answer_key_item> items_;
    std::deque<answer_key_choice> choices_;
};

// An exam with sections named "S<id>" with the given ids in list order.
inline ExamPtr MakeExam(std::initializer_list<int> sectionIds, int iid = 0, int ssnCnt = -1)
{
    ExamPtr exam(NewExam());
    exam->IID = iid;
    exam->ExamName.setUtf8("Deneme");
    for (int id : sectionIds) {
        Section* s = NewSection();
        s->SectionID = id;
        std::string name = std::to_string(id);
        name.insert(name.begin(), 'S');
        s->Name.setUtf8(name);
        AppendSection(exam.get(), s);
    }
    if (ssnCnt >= 0) {
        SsnInfo* info = NewSession();
        info->SsnCnt = static_cast<std::int8_t>(ssnCnt);
        info->SsnGrp = 1;
        AppendSession(exam.get(), info);
    }
    return exam;
}

inline SheetContext ContextFor(int code, SheetRect frame = {}, int layout = 0)
{
    SheetContext c;
    c.SheetFormType = code;
    c.SheetLayoutNo = layout;
    c.frame = frame;
    c.fonts = FontSizesFor(code);
    return c;
}

} // namespace zembrik::test
