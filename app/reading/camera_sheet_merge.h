#pragma once
// A confirmed camera read laid into a student's sheet: merged section by
// section into a stored sheet (converting the question order between
// booklets), or spread over the whole exam for a first sheet.

#include "model/exam_records.h"
#include "model/read_sections.h"
#include "reading/camera_read.h"

#include <string>

namespace zembrik {

// Writes the read's answers into the sections first..last of `stored` that
// are `chosen` (in the stored booklet's order when the read's booklet is
// another one), and its BDate and ECode; without a conversion the sheet
// takes the read's booklet. True when the sheet changed.
bool MergeCameraRead(const Exam* exam, Scan* stored, const CameraRead& read, int first, int last,
                     const ReadSections& chosen = {});

// The answers of a first sheet: '_' for every question outside first..last
// or the `chosen` sections, the read's answers in order inside.
std::u16string SpreadCameraRead(const Exam* exam, const CameraRead& read, int first, int last,
                                const ReadSections& chosen = {});

// True when every answer is '_' (or there is none).
bool AllBlank(std::u16string_view answers);

} // namespace zembrik
