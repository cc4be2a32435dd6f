#pragma once
// The sheet canvas: the drawing steps paint on it as on a platform canvas
// (a brush colour makes the brush solid, a text stands at its top-left
// corner, a mark is a filled disc), and it records what they painted. The
// recording is replayed twice: onto a picture for the preview, and as
// vectors over the template on a PDF page.

#include "platform/pdf_document.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zembrik {

struct SheetBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const SheetBox&, const SheetBox&) = default;
};

struct SheetColor {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const SheetColor&, const SheetColor&) = default;
};
inline constexpr SheetColor kSheetWhite{255, 255, 255};
inline constexpr SheetColor kSheetBlack{0, 0, 0};
inline constexpr SheetColor kSheetGrey{128, 128, 128};

// The face every sheet text is set in.
inline constexpr const char* kSheetFontFace = "DejaVu Sans";
// A canvas font size (points at 96 logical dpi) as an em height in pixels:
// 26 gives 35.
int SheetFontPixels(int points);
// The smallest canvas font size a pupil still reads on a sheet drawn at
// `scale` of 300 dpi: 7 pt on paper.
int SheetMinimumFontSize(double scale);
// The width in pixels of `text` at canvas font size `points`.
int SheetTextWidth(std::u16string_view text, int points);

struct SheetTextOp {
    int x = 0, y = 0;
    std::u16string text;
    int sizePt = 0;
    std::optional<SheetColor> background; // the cell behind the letters
    std::optional<SheetBox> clip;
    SheetColor color = kSheetGrey;
    // x, y and clip are in the upright sheet, which lies a quarter turn
    // counter-clockwise on the picture: (x, y) is the picture's (y, height -
    // x), and the text reads upward.
    bool turned = false;
};
// A filled disc in the box, outlined one pixel black.
struct SheetDiscOp {
    SheetBox box;
    SheetColor fill;
};
struct SheetFillOp {
    SheetBox box;
    SheetColor fill;
};
// A code picture (one pixel per module) stretched into the box.
struct SheetCodeOp {
    SheetBox box;
    QImage modules;
};
using SheetOp = std::variant<SheetTextOp, SheetDiscOp, SheetFillOp, SheetCodeOp>;

struct SheetRecording {
    int width = 0, height = 0; // the picture's pixels
    bool blank = false;        // economy mode: the template is whitened
    std::vector<SheetOp> ops;
};

class SheetCanvas {
public:
    SheetCanvas(int width, int height);

    int width() const { return recording_.width; }
    int height() const { return recording_.height; }

    void SetBrushColor(SheetColor color)
    {
        brushColor_ = color;
        brushClear_ = false;
    }
    void SetBrushClear() { brushClear_ = true; }
    void SetBrushSolid() { brushClear_ = false; }
    void SetFontSize(int points) { fontSize_ = points; }
    int fontSize() const { return fontSize_; }
    // The colour of the texts from here on; grey until set.
    void SetFontColor(SheetColor color) { fontColor_ = color; }
    SheetColor fontColor() const { return fontColor_; }
    // Texts from here on are placed on the upright sheet of a turned
    // picture (see SheetTextOp::turned); other operations stay on the picture.
    void SetTextsTurned(bool turned) { textsTurned_ = turned; }
    bool textsTurned() const { return textsTurned_; }
    bool brushClear() const { return brushClear_; }
    SheetColor brushColor() const { return brushColor_; }

    // Whitens the whole picture (economy mode).
    void Blank();
    void FillRect(const SheetBox& box);
    void TextOut(int x, int y, std::u16string_view text);
    // The text from (x, y), cut at the box's edges.
    void TextRect(const SheetBox& box, int x, int y, std::u16string_view text);
    // The text at the box's top-left corner, in the font size in use or
    // smaller, down to `minPoints`, so that it fits the box's width; one still
    // too wide is cut after a whole character and ends in an ellipsis. The
    // font size in use stays as it was. Returns the text drawn.
    std::u16string FitText(const SheetBox& box, std::u16string_view text, int minPoints);
    void Ellipse(const SheetBox& box);
    void StretchCode(const QImage& modules, const SheetBox& box);

    const SheetRecording& recording() const { return recording_; }
    SheetRecording take() { return std::move(recording_); }

private:
    std::optional<SheetColor> Background() const;
    SheetRecording recording_;
    SheetColor brushColor_ = kSheetWhite;
    bool brushClear_ = false;
    int fontSize_ = 8;
    SheetColor fontColor_ = kSheetGrey;
    bool textsTurned_ = false;
};

// Paints the recording onto `picture` (the template's copy at the same
// size; whitened first when the recording is blank).
void PaintSheet(const SheetRecording& recording, QImage& picture);

// The sheet as a PDF item `widthPt` wide: the template (shared, so a file
// stores it once) unless the recording is blank, then every operation as a
// vector.
std::shared_ptr<const pdf::Drawing> SheetDrawing(const SheetRecording& recording,
                                                 const std::shared_ptr<const pdf::RenderImage>& templ, int widthPt);

} // namespace zembrik
