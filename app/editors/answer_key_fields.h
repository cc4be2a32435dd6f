#pragma once
// The exam editor's key fields as the camera road's key reading writes them.

#include <string>

namespace zembrik {

class AnswerKeyFields {
public:
    virtual ~AnswerKeyFields() = default;
    // The item index of the evaluation choice (it picks the key layouts).
    virtual int EvalSelectItem() const = 0;
    // Booklet 1-4 (A-D).
    virtual std::u16string KeyText(int booklet) const = 0;
    // Runs the field's change handler, so a read key is cleaned and stored
    // like a typed one.
    virtual void SetKeyText(int booklet, const std::u16string& text) = 0;
    virtual bool NoRelExists() const = 0;
    virtual void SelectNoRelExists() = 0;
};

} // namespace zembrik
