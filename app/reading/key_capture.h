#pragma once
// Answer keys read by camera: a confirmed key sheet's answers written into
// the exam editor's key field of its booklet, a key printed on several
// parts put together part by part.

#include "editors/answer_key_fields.h"
#include "reading/camera_read.h"

#include <array>
#include <string>
#include <vector>

namespace zembrik {

// The candidate form types of a key sheet for the evaluation choice.
std::vector<int> KeyFormTypes(int evalSelectItem);
// The card code the camera engine is given as fixed: the one candidate when
// the exam's card is known, else -1, and the engine tries the candidates.
int KnownCardCode(const std::vector<int>& candidates);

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
