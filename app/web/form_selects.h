#pragma once
// The two selects of the downloaded answer-sheet forms: the maker's forms on
// their tab and the generic template forms on ours. Each lists "---" and
// then the valid forms in vector order.

#include "model/template_stores.h"

class QComboBox;

namespace zembrik {

void FillDownloadedFormSelects(QComboBox* havremontFormSelect, QComboBox* ourFormSelect,
                               const TemplateFormVectors& forms);

} // namespace zembrik
