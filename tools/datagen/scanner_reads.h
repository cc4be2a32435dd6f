#pragma once
// How the scanner lays out a part of a sheet: one fixed-width field per
// section, blanks as spaces. The widths are the generator's own statement
// of the printed forms, kept apart from the reading code so that generated
// reads check it.

#include "model/exam_records.h"

#include <string>

namespace zembrik::datagen {

// Characters of a section's field: the national kinds have their own form
// widths (0 for a section the form lacks), every other kind 20 a section.
int FormFieldWidth(int evaluation, int sectionId);

// Sections first..last of the sheet's answers, field by field; answers past
// a field's width are cut off.
std::u16string ScannerReadText(const Exam* exam, const Scan* sheet, int first, int last);

} // namespace zembrik::datagen
