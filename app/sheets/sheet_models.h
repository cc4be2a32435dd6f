#pragma once
// The printable answer-sheet models of the forms tab and the run values
// that follow from a model: font sizes, page format, batch size, file
// names and the session buttons an exam allows.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

// The code that means "no model".
inline constexpr int kNoSheetModel = 71;

struct SheetRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const SheetRect&, const SheetRect&) = default;
};

struct SheetModel {
    int entry = 0; // of the list's text table
    int code = 0;  // form type; also the engine layout's number
    const char* picture = "";
    SheetRect frame;
    int layoutNo = 0;
};

// What the forms tabs chose: the model's code (kNoSheetModel for none), its
// layout number and, from the built-in list only, its frame.
struct SheetChoice {
    int SheetFormType = kNoSheetModel;
    int SheetLayoutNo = 0;
    SheetRect SheetFrame;
    // The other tabs' frames; the last choice on any tab sets the code.
    SheetRect MyFormMarkFrame, HavremontFormMarkFrame, OurFormMarkFrame;
    int OurFormLandscape = 0;
};

inline constexpr int kSheetModelCount = 29;
const std::array<SheetModel, kSheetModelCount>& SheetModels();
// Null for an entry outside 1 to 29.
const SheetModel* FindSheetModel(int entry);

// The A4 school models carry the QR code, the sheet code and 25 sheets to a
// file.
bool IsSchoolModel(int code);

struct SheetFontSizes {
    int HeaderFontSize = 0, DigitFontSize = 0, LargeFontSize = 0, SmallFontSize = 0;
};
SheetFontSizes FontSizesFor(int code);

struct SheetPageFormat {
    int heightMm = 297, widthMm = 210;
    int topMm = 0, leftMm = 0, rightMm = 0, bottomMm = 0;
    friend bool operator==(const SheetPageFormat&, const SheetPageFormat&) = default;
};
SheetPageFormat PageFormatFor(int code, bool doublePP);

int BatchSizeFor(int code);
// n students in files of `batchSize`: n / batchSize rounded up, 0 for none.
int BatchCount(int n, int batchSize);

struct RunMoment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// "<prefix>YYYYMMDD_HHMMSS_B<b>" (UTF-8), the prefix cleaned to a plain name
// part first.
std::string BatchFileStem(std::string_view prefixUtf8, const RunMoment& at, int batch);

// Bit k (1 to 5) set: the session button k + 1 (SecondSession ...) is
// enabled for an exam of `sections` sections whose first session record
// has the layout code `ssnCnt`.
std::bitset<6> EnabledSessionButtons(int sections, int ssnCnt);

// Models whose sheets get a caption line on the page.
bool IsStackedModel(int code); // two to an upright page, one under the other
bool HasSheetCaption(int code);

// Points for a length in hundredths of a millimetre (the econo shift).
int EconoShiftPoints(int hundredthsMm);
// The sheet image's width in points for a 300-dpi picture.
int SheetWidthPoints(int pixelWidth);

// Whether a picture of `width` x `height` holds the model's mark frame at
// `scale`, upright or turned a quarter: a picture of another size is not
// the model's, and its marks would fall beside the printed bubbles.
bool PictureHoldsFrame(int width, int height, const SheetRect& frame, double scale);

} // namespace zembrik
