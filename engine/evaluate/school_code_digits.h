#pragma once
// The school models print the school id's six digits as items 1-6 of their
// exam code; the sheet's template, which reads every scanner sheet, holds
// only items 7-14. While a sheet is read with such a layout, the school
// model's digit items are lent to it, placed in its grid by the exam-code
// items both share, so that a sheet whose QR code cannot be read still
// gives its school from its marks.

#include <zembrik/zembrik_web_engine.h>

namespace zembrik::engine {

class LentSchoolDigits final {
public:
    // Lends nothing when `key` has its own items 1-6 or `schoolModel` has
    // none, or the two share no exam-code digit to place them by.
    LentSchoolDigits(answer_key* key, const answer_key* schoolModel);
    ~LentSchoolDigits();
    LentSchoolDigits(const LentSchoolDigits&) = delete;
    LentSchoolDigits& operator=(const LentSchoolDigits&) = delete;

private:
    answer_key* key_ = nullptr;
    answer_key_item* lastOwn_ = nullptr;
    int ownCount_ = 0;
};

} // namespace zembrik::engine
