#pragma once
// Small pieces the answer and statistics frames are built from: named
// items at design places, and numbers as the frames write them.

#include "report_model/frame_model.h"
#include "report_model/report_frames.h"

#include <string>

namespace zembrik {

inline constexpr FrameColor kFrameGray{128, 128, 128};
inline constexpr FrameColor kFrameYellow{255, 255, 0};

FrameItem PartItem(std::string name, ControlType type, int x, int y, int w, int h, std::u16string caption,
                   FontSpec font, FrameAlign align = FrameAlign::Left);
GaugeModel PartGauge(std::string name, int x, int y, int w, int h, FrameColor color, FrameColor background);

// Whole numbers as "%d", locale-free.
std::u16string IntText(long long value);
// A frame name from a printf format of whole numbers.
std::string NameOf(const char* format, int a, int b = 0, int c = 0, int d = 0, int e = 0);

// " ABCDE"'s letter of a booklet number; '?' outside 1-5.
char16_t BookletLetter(int booklet);

} // namespace zembrik
