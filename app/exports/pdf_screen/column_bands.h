#pragma once
// A PDF table too wide for its page, cut into column bands as printing cuts
// a frame: each band is a table of its own, led by the key columns (name,
// number, class) and followed by as many of the other columns as fit.

#include <vector>

namespace zembrik {

// The columns (indexes into `columnsMm`) of each band, in order, of a table
// whose key columns take `keysMm` and whose other columns take `columnsMm`,
// on a page `roomMm` wide. One band when the whole table fits; every column
// is in exactly one band, and a column wider than a band has one of its own.
std::vector<std::vector<int>> PdfColumnBands(double keysMm, const std::vector<double>& columnsMm, double roomMm);

} // namespace zembrik
