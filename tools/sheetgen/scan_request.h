#pragma once
// What the generator makes: the template files, the blank forms, filled-in scans of the scanner
// sheet and camera frames of the camera card.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sheetgen/degradations.h"
#include "sheetgen/qr_image.h"
#include "sheetgen/sheet_renderer.h"

namespace zembrik::sheetgen {

// Which corner landmarks the page carries. The reader lays the grid out the same way from the small
// marks, from the two top marks with the timing frame, and from the frame alone; from corner
// squares it lays it 6 work pixels right of and above that, so a square-cornered page carries all
// its print moved by that much.
enum class Landmarks { SmallMarks, TopMarks, FrameOnly, CornerSquares };

// A code of any symbology drawn on the upright page before it is turned or degraded.
struct PlacedCode {
    Symbology symbology = Symbology::Code128;
    std::string text;      // empty: no code
    PagePoint centre;      // on the 300-dpi page
    int quarterTurns = 0;  // the code alone turned clockwise by this many quarter turns
    bool inverted = false; // light modules on a dark field
    int moduleSize = 4;    // 300-dpi pixels
};

struct ScanRequest {
    SheetMarks marks;
    double dpi = 300.0;
    std::uint64_t seed = 1;
    std::string qrText; // empty: no QR code
    PlacedCode code;
    bool pencil = false;
    int missingCorner = 0; // 1-4: leave out the top-left, top-right, bottom-left or bottom-right mark
    Landmarks landmarks = Landmarks::SmallMarks;
    bool upsideDown = false; // the page fed in turned by half a turn
    int stripModel = 0;      // 'D', '@', ':' or '<': that form type's row timing marks down the left edge
    Degradations degradations;
};

struct CameraRequest {
    int card = 66; // form-type code of the card
    SheetMarks marks;
    std::uint64_t seed = 1;
    bool pencil = false;
    Degradations degradations;
};

// 8-bit grey picture of the filled-in scanner sheet at the request's dpi. Everything random comes
// from the seed; without pencil marks and degradations the seed does not change the picture.
// JPEG compression is left to writeImage. `pageToPicture` receives the 3x3 homography from the
// 300-dpi page (the drawing coordinates of scannerInkPoint) to the picture's pixels.
cv::Mat renderScan(const ScanRequest& request, cv::Mat* pageToPicture = nullptr);

// 640 x 480 BGR camera frame of the filled-in camera card; `cardToFrame` receives the homography
// from the card's 300-dpi coordinates to the frame's pixels. Throws std::invalid_argument for a
// card code without a card.
cv::Mat renderCameraFrame(const CameraRequest& request, cv::Mat* cardToFrame = nullptr);

// Where the centre of a grid cell lands in a picture, given the homography handed out above.
cv::Point2d scannerCellInPicture(const cv::Mat& pageToPicture, int column, int row);
cv::Point2d cameraCellInFrame(const cv::Mat& cardToFrame, int column, int row);

// Render and write in one step (PNG or JPEG by the extension, the request's JPEG quality).
void writeScan(const std::filesystem::path& path, const ScanRequest& request);
void writeCameraFrame(const std::filesystem::path& path, const CameraRequest& request);

// Writes a picture as PNG (best compression) or JPEG (by the extension, .png, .jpg or .jpeg).
// A JPEG quality of 0 means 95 for JPEG files; for PNG files a quality above 0 first passes the
// picture through JPEG at that quality. Writes through a temporary file; throws on failure.
void writeImage(const std::filesystem::path& path, const cv::Mat& image, int jpegQuality);

// PNG bytes of a picture as writeImage stores them.
std::vector<std::uint8_t> encodePng(const cv::Mat& image);

// Names and pictures of the blank forms, in the order they are written.
struct FormPicture {
    std::string fileName;
    cv::Mat image;
};
std::vector<FormPicture> blankFormPictures();

// The generated data files: returns the paths written. Templates go where a working folder keeps
// them (templates/templeyt.tmt, db/GenericTemplatesData.xml, db/GenericTemplatesFormData.xml and
// the template's picture in ourforms).
std::vector<std::filesystem::path> writeTemplateFiles(const std::filesystem::path& workFolder);
std::vector<std::filesystem::path> writeFormFiles(const std::filesystem::path& folder);
// The program's my-forms pictures (all of them our scanner sheet with the 'D' row marks, under the
// ten names the program knows) and the blank picture "Empty.bmp" of the my-forms, our-forms and
// maker's-forms folders, below a working folder.
const std::vector<std::string>& myFormPictureNames();
std::vector<std::filesystem::path> writeMyFormFiles(const std::filesystem::path& workFolder);

inline constexpr const char* kTemplateFileName = "templeyt.tmt";
inline constexpr const char* kGenericTemplatesFileName = "GenericTemplatesData.xml";
inline constexpr const char* kGenericTemplateFormsFileName = "GenericTemplatesFormData.xml";

} // namespace zembrik::sheetgen
