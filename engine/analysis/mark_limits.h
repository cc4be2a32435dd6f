#pragma once
// The fill, shape and size limits a dark blob must meet to count as a mark
// on a cell. One set for every matcher of both engines.

namespace zembrik::engine {

struct MarkLimits {
    double densityMin = 0.4; // pixels per pixel of the cell's box, exclusive
    double densityMax = 1.5; // times 1.25 for a number, binary or session cell
    double aspectLimit = 1.7;
    int sizeLimit = 9; // pixels; a blob longer than this must not be elongated
    double sessionAspectLimit = 2.0;
    int sessionSizeLimit = 15;
};

inline constexpr MarkLimits kMarkLimits{};

} // namespace zembrik::engine
