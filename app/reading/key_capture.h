#pragma once
// Answer keys read by camera: a confirmed key sheet's answers written into
// the exam editor's key field of its booklet, a key printed on several
// parts put together part by part.

#include "reading/camera_read.h"

#include <array>
#include <string>
#include <vector>

namespace zembrik {

// The editor's side, which the exam editor implements.
class AnswerKeyFields {
public:
    virtual ~AnswerKeyFields() = default;
    // The item index of the evaluation choice (it picks the key layouts).
    virtual int EvalSelectItem() const = 0;
    // Booklet 1-4 (A-D).
    virtual std::u16string KeyText(int booklet) const = 0;
    virtual void SetKeyText(int booklet, const std::u16string& text) = 0;
    virtual bool NoRelExists() const = 0;
    virtual void SelectNoRelExists() = 0;
};

// The candidate form types of a key sheet for the evaluation choice.
std::vector<int> KeyFormTypes(int evalSelectItem);

// A key holds at most this many letters.
inline constexpr std::size_t kMaxKeyLetters = 200;

class KeyCapture {
public:
    // Characters each of the parts 1 to 6 added, shared by all booklets.
    std::array<int, 6> partLengths{};

    // Writes the read into `fields`; returns false when it changed nothing.
    bool Apply(const CameraRead& read, AnswerKeyFields& fields);
};

} // namespace zembrik
