#pragma once
// What the downloaded models' tabs compute without a widget: where a
// downloaded picture lies, which list position a select's text names, the
// generic template's frame, the answer areas a form mask keeps, and the
// developer tool's corner marks.

#include "sheets/sheet_models.h"
#include "sheets/sheet_steps.h"

#include <QImage>
#include <QRect>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

struct ListRegistry;

inline constexpr SheetRect kHavremontFormMarkFrame{82, 338, 2317, 2898};

// A downloaded name as a file of `folder`; none when the name is not one
// plain file name (separators, "..", control characters, empty).
std::optional<std::filesystem::path> DownloadedPicturePath(const std::filesystem::path& folder,
                                                           std::u16string_view name);

// The first position whose name is `text`; 0 when none is.
std::size_t FormPositionOf(const std::vector<std::u16string>& names, std::u16string_view text);

// The generic template's answer-mark frame by the picture's shape.
SheetRect OurFormMarkFrameFor(bool landscape);
// Wider than high; a square picture counts as upright.
bool IsLandscapePicture(const QImage& picture);

// A choice's centre on the picture by `frame`; on a landscape template the
// point (x, y) becomes (y, pictureHeight - x).
SheetPoint MaskCorner(const SheetRect& frame, const answer_key_choice& choice, bool landscape, int pictureHeight);

// The boxes that outline what mask `mask` keeps of questions 1 to 120: from
// a question's first choice to its MAXC-th (5 when the mask has no record
// for it), 25 pixels outside both. A record with MAXC 0 or less, a question
// the layout lacks, or one with fewer choices than asked for gets none.
std::vector<QRect> MaskOutlines(const ListRegistry& lists, const answer_key* key, int mask, const SheetRect& frame,
                                bool landscape, int pictureHeight);
// Green, 10 pixels wide, unfilled.
void DrawMaskOutlines(QImage& picture, const std::vector<QRect>& boxes);

// The four black corner marks (radius 24) the camera reading looks for.
void DrawPerspectiveMarks(QImage& picture);
// The picture encoded by its file's extension and written over the file
// atomically; false (the old file kept) when either fails.
bool SavePictureAtomically(const QImage& picture, const std::filesystem::path& path);

} // namespace zembrik
