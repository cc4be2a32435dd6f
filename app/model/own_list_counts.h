#pragma once
// The own lists' counts before and after a replace, as the questions before
// one show them ("students: 64 now, 20 after"): one wording for the own
// school's download and the roster files.

#include "model/download_merges.h"

#include <string>
#include <vector>

namespace zembrik {

std::u16string OwnListCountsText(const std::vector<OwnListShrink>& counts);

} // namespace zembrik
