#pragma once
// The record layout of templeyt.tmt, shared by its reader (the engine) and
// its writer (the sheet generator): a flat sequence of layout blocks,
// little-endian, no header. A block is a layout record and `itemCount`
// item blocks; an item block is an item record and `choiceCount` choice
// records. Integers are 32-bit two's complement, doubles IEEE binary64.

#include <cstddef>

namespace zembrik::engine::tmt {

inline constexpr std::size_t kLayoutSize = 68;
inline constexpr std::size_t kItemSize = 32;
inline constexpr std::size_t kChoiceSize = 72;

// Layout record: int32 fields; 28 and 40..67 unused.
namespace layout {
inline constexpr std::size_t kKeyNumber = 0;
inline constexpr std::size_t kQuestionCount = 4;
inline constexpr std::size_t kNumberCount = 8;
inline constexpr std::size_t kMarkCount = 12;
inline constexpr std::size_t kColumnCount = 16;
inline constexpr std::size_t kRowCount = 20;
inline constexpr std::size_t kItemCount = 24;
inline constexpr std::size_t kLabelCount = 32;
inline constexpr std::size_t kCropCount = 36;
} // namespace layout

// Item record: int32 fields; 20..31 unused.
namespace item {
inline constexpr std::size_t kNumber = 0;
inline constexpr std::size_t kMode = 4;
inline constexpr std::size_t kChoiceCount = 8;
inline constexpr std::size_t kAttachedMode = 12;
inline constexpr std::size_t kAttachedItem = 16;
} // namespace item

// Choice record: int32, uint8 and double fields; 15, 20..23 and 58..71 unused.
namespace choice {
inline constexpr std::size_t kItemNumber = 0;    // int32
inline constexpr std::size_t kGridX = 4;         // int32
inline constexpr std::size_t kGridY = 8;         // int32
inline constexpr std::size_t kType = 12;         // uint8
inline constexpr std::size_t kMode = 13;         // uint8
inline constexpr std::size_t kAttachedMode = 14; // uint8
inline constexpr std::size_t kAttachedItem = 16; // int32
inline constexpr std::size_t kCentreX = 24;      // double
inline constexpr std::size_t kCentreY = 32;      // double
inline constexpr std::size_t kWidth = 40;        // double
inline constexpr std::size_t kHeight = 48;       // double
inline constexpr std::size_t kValueCode = 56;    // uint8
inline constexpr std::size_t kLabel = 57;        // one byte of text, 0 for none
} // namespace choice

// Timing columns and rows a layout may have: the readers' position tables
// hold 100 entries.
inline constexpr int kMaxGridLines = 100;

} // namespace zembrik::engine::tmt
