/*
 * Renders filled-in scanner sheets and camera frames from a request, and writes these and the
 * blank forms and template files to disk. A render draws the clean page, puts the marks and codes
 * on it, then warps it and adds blur and noise; one generator seeded by the request feeds the
 * steps, so equal requests give equal pictures. On demand it also hands out the matrix from page
 * to picture, which the cell functions use to find a bubble again. The writers choose the encoding
 * by file extension.
 */
#include "sheetgen/scan_request.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "common/ascii_case.h"
#include "sheetgen/camera_renderer.h"
#include "sheetgen/generic_template_xml.h"
#include "sheetgen/print_pictures.h"
#include "sheetgen/strip_forms.h"
#include "sheetgen/tmt_writer.h"

namespace zembrik::sheetgen {

namespace {

// Grey levels a camera gives printed black and white paper.
constexpr double kCameraBlack = 48.0;
// Grey 0 becomes 48, 255 becomes 216, and 128 becomes 128 * 168 / 255 + 48, about 132.
constexpr double kCameraWhite = 216.0;

// Throws on the first value out of range. A JPEG quality of 0 passes, because it stands for no
// quality asked for; see writeImage.
void checkDegradations(const Degradations& d)
{
    if (d.noiseSigma < 0 || d.noiseSigma > 100) throw std::invalid_argument("noise: 0 to 100 grey levels");
    if (d.blurSigma < 0 || d.blurSigma > 20) throw std::invalid_argument("blur: 0 to 20 pixels");
    if (d.rotateDegrees < -10 || d.rotateDegrees > 10) throw std::invalid_argument("rotate: -10 to 10 degrees");
    if (d.perspective < 0 || d.perspective > 0.1)
        throw std::invalid_argument("perspective: 0 to 0.1 of the picture's shorter side");
    if (d.jpegQuality < 0 || d.jpegQuality > 100) throw std::invalid_argument("jpeg-quality: 1 to 100");
}

// Lowered so that .JPG and .jpg are treated alike.
std::string lowerExtension(const std::filesystem::path& path) { return AsciiLowered(path.extension().string()); }

void writeBytes(const std::filesystem::path& path, const std::vector<uchar>& bytes)
{
    writeBinaryFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// The page moved 6 work pixels right and up, with black squares at the reference corners.
cv::Mat withCornerSquares(const cv::Mat& page)
{
    // warpAffine takes this as the map from old to new positions, so a point moves by minus the
    // grid shift. renderScan puts the same shift into its matrix; the two must change together.
    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, -scanner::kGridShiftX, 0, 1, -scanner::kGridShiftY);
    cv::Mat moved;
    cv::warpAffine(page, moved, shift, page.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    const double half = 18.0;
    // Drawn after the move, so the squares stand at their own points and are not shifted with the
    // page.
    for (const PagePoint& c : scanner::kSquareCorners) {
        const PagePoint p = scannerInkPoint(c);
        // The far corner is one pixel less because cv::rectangle includes both corners: a centre
        // at 100 gives 82 to 117, which is 36 pixels.
        cv::rectangle(moved, cv::Point(int(std::lround(p.x - half)), int(std::lround(p.y - half))),
                      cv::Point(int(std::lround(p.x + half)) - 1, int(std::lround(p.y + half)) - 1), cv::Scalar(0),
                      cv::FILLED);
    }
    return moved;
}

void drawPlacedCode(cv::Mat& page, const PlacedCode& code)
{
    cv::Mat picture = barcodeImage(code.symbology, code.text, code.moduleSize);
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again: -1 becomes 3, a quarter turn counterclockwise.
    const int turns = ((code.quarterTurns % 4) + 4) % 4;
    if (turns > 0)
        cv::rotate(picture, picture,
                   turns == 1   ? cv::ROTATE_90_CLOCKWISE
                   : turns == 2 ? cv::ROTATE_180
                                : cv::ROTATE_90_COUNTERCLOCKWISE);
    // The quiet zone is part of the picture and turns black with it, so the inverted code keeps
    // its contrast to its margin.
    if (code.inverted) picture = 255 - picture;
    // Computed after the rotation, since a quarter turn swaps the width and height of an oblong
    // bar code.
    const cv::Rect place(int(std::lround(code.centre.x)) - picture.cols / 2,
                         int(std::lround(code.centre.y)) - picture.rows / 2, picture.cols, picture.rows);
    // The overlap with the page equals the rectangle only when it lies wholly inside. This reports
    // a bad position as a bad request before OpenCV refuses the region.
    if ((place & cv::Rect(0, 0, page.cols, page.rows)) != place)
        throw std::invalid_argument("the code does not fit on the page there");
    picture.copyTo(page(place));
}

} // namespace

// Everything printed or inked goes on at page resolution first; turning, warping and resizing
// follow, with blur and noise last. pageToPicture may be null; otherwise it receives the combined
// map of the geometric steps.
cv::Mat renderScan(const ScanRequest& request, cv::Mat* pageToPicture)
{
    if (request.dpi < 50 || request.dpi > 600) throw std::invalid_argument("dpi: 50 to 600");
    checkDegradations(request.degradations);
    if (request.missingCorner < 0 || request.missingCorner > 4) throw std::invalid_argument("missing-corner: 1 to 4");
    cv::RNG rng(request.seed);
    const StripForm* strip = nullptr;
    if (request.stripModel != 0) {
        try {
            strip = &stripForm(request.stripModel);
        } catch (const std::out_of_range&) {
            throw std::invalid_argument("model: D, @, : or <");
        }
    }
    cv::Mat page = renderScannerFormPage(strip != nullptr ? strip->timingFrameRight : scanner::kFrameRight);
    // Whitens a square twice the mark's diameter wide, centred on corner mark i, counted from 0.
    // It works in the coordinates of the unmoved page, so it must run before withCornerSquares.
    auto eraseMark = [&](int i) {
        const PagePoint c = scannerInkPoint(scanner::kCornerMarks[std::size_t(i)]);
        const int reach = int(scanner::kCornerMarkDiameter);
        page(cv::Rect(int(c.x) - reach, int(c.y) - reach, 2 * reach, 2 * reach)).setTo(cv::Scalar(255));
    };
    // The request counts corners from 1, and 0 means that none is missing.
    if (request.missingCorner > 0) eraseMark(request.missingCorner - 1);
    // TopMarks loses marks 2 and 3 and FrameOnly loses all four. CornerSquares loses 0 and 1 here,
    // and 2 and 3 just before the page is moved.
    if (request.landmarks == Landmarks::TopMarks || request.landmarks == Landmarks::FrameOnly) {
        eraseMark(2);
        eraseMark(3);
    }
    if (request.landmarks == Landmarks::FrameOnly || request.landmarks == Landmarks::CornerSquares) {
        eraseMark(0);
        eraseMark(1);
    }
    if (strip != nullptr) {
        // The bubbles are printed before the marks are drawn, so that the ink lies over them.
        if (carriesSchoolCode(*strip)) drawSchoolCodeBubbles(page);
        drawStripMarks(page, *strip);
    }
    drawScannerMarks(page, request.marks, request.pencil ? MarkStyle::Pencil : MarkStyle::Pen, rng);
    if (!request.qrText.empty()) drawScannerQr(page, request.qrText);
    if (!request.code.text.empty()) drawPlacedCode(page, request.code);
    // Collects the moves made before the warp; it stays the identity for an upright page without
    // corner squares.
    cv::Mat before = cv::Mat::eye(3, 3, CV_64F);
    if (request.landmarks == Landmarks::CornerSquares) {
        eraseMark(2);
        eraseMark(3);
        page = withCornerSquares(page);
        before = (cv::Mat_<double>(3, 3) << 1, 0, -scanner::kGridShiftX, 0, 1, -scanner::kGridShiftY, 0, 0, 1);
    }
    if (request.upsideDown) {
        cv::rotate(page, page, cv::ROTATE_180);
        // A half turn sends index x to cols - 1 - x, so on a page 100 wide 0 lands on 99. It is
        // multiplied from the left because it happens after the shift.
        before = (cv::Mat_<double>(3, 3) << -1, 0, page.cols - 1, 0, -1, page.rows - 1, 0, 0, 1) * before;
    }
    const Degradations& d = request.degradations;
    cv::Mat warp;
    page = warpSheet(page, d.rotateDegrees, d.perspective, rng, cv::Scalar(255), &warp);
    cv::Mat scan = resizeToDpi(page, scanner::kPage, request.dpi);
    if (pageToPicture != nullptr) {
        // Resizing keeps pixel centres aligned: index i of the page lands on (i + 0.5) k - 0.5.
        const double kx = double(scan.cols) / page.cols, ky = double(scan.rows) / page.rows;
        // With k = 0.5, index 1 lands on 1.5 * 0.5 - 0.5 = 0.25. In the product below the
        // rightmost matrix applies first: before, then warp, then resize.
        const cv::Mat resize = (cv::Mat_<double>(3, 3) << kx, 0, 0.5 * kx - 0.5, 0, ky, 0.5 * ky - 0.5, 0, 0, 1);
        *pageToPicture = resize * warp * before;
    }
    // Both act on the resized scan, so their sigmas count in output pixels and grey levels
    // whatever the dpi. Noise comes after the blur, which would otherwise smooth it away.
    gaussianBlur(scan, d.blurSigma);
    addGaussianNoise(scan, d.noiseSigma, rng);
    return scan;
}

// The camera layout's own card and the cards of the cameraCard table have separate drawing
// routines but share the tone, blur and noise steps. JPEG quality is only checked here; writeImage
// applies it.
cv::Mat renderCameraFrame(const CameraRequest& request, cv::Mat* cardToFrame)
{
    checkDegradations(request.degradations);
    cv::RNG rng(request.seed);
    const MarkStyle style = request.pencil ? MarkStyle::Pencil : MarkStyle::Pen;
    const Degradations& d = request.degradations;
    cv::Mat view;
    if (request.card == camera::kLayoutNumber) {
        cv::Mat card = renderCameraCardPage();
        drawCameraMarks(card, request.marks, style, rng);
        view = placeCardInCameraView(card, d.rotateDegrees, d.perspective, rng, cardToFrame);
    } else {
        const CameraCard* spec = nullptr;
        try {
            spec = &cameraCard(request.card);
        } catch (const std::out_of_range&) {
            throw std::invalid_argument("no camera card with code " + std::to_string(request.card));
        }
        cv::Mat card = renderCardPage(*spec);
        drawCardMarks(card, *spec, request.marks, style, rng);
        // The rectangle passed is the whole card picture, from 0, 0 to its full width and height.
        view = placeFrameInCameraView(card, {0, 0, double(card.cols), double(card.rows)}, d.rotateDegrees,
                                      d.perspective, rng, cardToFrame, true);
    }
    // A camera never renders printed black as 0 nor paper as 255: its black level and exposure
    // squeeze the tones into a narrower range, which the reader's brightness rule (a mark may be a
    // fraction lighter than the printed marks) relies on.
    view.convertTo(view, -1, (kCameraWhite - kCameraBlack) / 255.0, kCameraBlack);
    gaussianBlur(view, d.blurSigma);
    // Added after the tones are squeezed, so noiseSigma holds in the final grey levels and is not
    // scaled down by 168 / 255.
    addGaussianNoise(view, d.noiseSigma, rng);
    cv::Mat bgr;
    // The three channels are equal: the frame has the shape of a colour picture but no colour.
    cv::cvtColor(view, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

// The matrix must be the one renderScan gave for the same picture. The cell centre passes through
// scannerInkPoint first, as the corner marks do, to reach page pixels.
cv::Point2d scannerCellInPicture(const cv::Mat& pageToPicture, int column, int row)
{
    const PagePoint p = scannerInkPoint(scanner::cellCentre(column, row));
    return mapPoint(pageToPicture, {p.x, p.y});
}

// The cell comes from the camera namespace's grid, not from a CameraCard, so it belongs to frames
// of card camera::kLayoutNumber.
cv::Point2d cameraCellInFrame(const cv::Mat& cardToFrame, int column, int row)
{
    const PagePoint p = camera::cellCentre(column, row);
    return mapPoint(cardToFrame, {p.x, p.y});
}

void writeScan(const std::filesystem::path& path, const ScanRequest& request)
{
    writeImage(path, renderScan(request), request.degradations.jpegQuality);
}

void writeCameraFrame(const std::filesystem::path& path, const CameraRequest& request)
{
    writeImage(path, renderCameraFrame(request), request.degradations.jpegQuality);
}

// Level 9 trades time for the smallest file; PNG stays lossless at any level.
std::vector<std::uint8_t> encodePng(const cv::Mat& image)
{
    std::vector<uchar> buf;
    if (!cv::imencode(".png", image, buf, {cv::IMWRITE_PNG_COMPRESSION, 9}))
        throw std::runtime_error("cannot encode PNG");
    return {buf.begin(), buf.end()};
}

// For a .jpg file quality 0 means 95. For a .png file a quality above 0 sends the picture through
// JPEG first, so that the PNG holds its compression damage, and 0 keeps the pixels unchanged.
void writeImage(const std::filesystem::path& path, const cv::Mat& image, int jpegQuality)
{
    if (jpegQuality < 0 || jpegQuality > 100) throw std::invalid_argument("jpeg-quality: 1 to 100");
    const std::string ext = lowerExtension(path);
    if (ext == ".jpg" || ext == ".jpeg") {
        std::vector<uchar> buf;
        if (!cv::imencode(".jpg", image, buf, {cv::IMWRITE_JPEG_QUALITY, jpegQuality > 0 ? jpegQuality : 95}))
            throw std::runtime_error("cannot encode JPEG");
        writeBytes(path, buf);
    } else if (ext == ".png") {
        const cv::Mat img = jpegQuality > 0 ? jpegRoundTrip(image, jpegQuality) : image;
        writeBinaryFile(path, encodePng(img));
    } else {
        throw std::invalid_argument("output file must end in .png, .jpg or .jpeg: " + path.string());
    }
}

// Builds the pictures in memory, the aliases last because each is looked up by name among those
// already in the list.
std::vector<FormPicture> blankFormPictures()
{
    const cv::Mat sheet = renderScannerFormPage();
    const cv::Mat card = renderCameraCardPage();
    std::vector<FormPicture> forms{
        {"zembrik_form_70_300dpi.png", sheet},
        {"zembrik_form_70_72dpi.png", resizeToDpi(sheet, scanner::kPage, 72.0)},
        {"zembrik_form_66_300dpi.png", card},
        {"zembrik_form_66_72dpi.png", resizeToDpi(card, camera::kCard, 72.0)},
    };
    for (const PrintPictureEntry& e : printPictureTable()) {
        const cv::Mat picture = printPicture(e);
        forms.push_back({e.fileName, picture});
        forms.push_back(
            {lowResolutionName(e.fileName), resizeToDpi(picture, {double(picture.cols), double(picture.rows)}, 72.0)});
    }
    {
        const cv::Mat upright = uprightKeySheetPicture();
        forms.push_back({kUprightKeySheetName, upright});
        forms.push_back(
            {kUprightKeySheetLowName, resizeToDpi(upright, {double(upright.cols), double(upright.rows)}, 72.0)});
    }
    for (const PictureAlias& alias : keySheetPictureAliases()) {
        // Points into forms and is valid only until the vector grows. The push_back below is given
        // a finished temporary made from it, so growth cannot harm that copy. An alias shares its
        // pixels with the original, as copies of cv::Mat do.
        const cv::Mat* same = nullptr;
        for (const FormPicture& f : forms)
            if (f.fileName == alias.sameAs) same = &f.image;
        if (same == nullptr) throw std::logic_error("no picture " + alias.sameAs + " for " + alias.fileName);
        forms.push_back({alias.fileName, *same});
    }
    return forms;
}

// Creates the subfolders it needs and returns the four paths in the order written; existing files
// of these names are the template's to replace.
std::vector<std::filesystem::path> writeTemplateFiles(const std::filesystem::path& workFolder)
{
    std::filesystem::create_directories(workFolder / "templates");
    std::filesystem::create_directories(workFolder / "db");
    const std::filesystem::path tmt = workFolder / "templates" / kTemplateFileName;
    writeBinaryFile(tmt, encodeTemplateFile(templateLayouts()));
    const std::filesystem::path xml = workFolder / "db" / kGenericTemplatesFileName;
    const std::string text = genericTemplatesXml();
    writeBinaryFile(xml, std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::filesystem::path forms = workFolder / "db" / kGenericTemplateFormsFileName;
    const std::string list = genericTemplateFormsXml();
    writeBinaryFile(forms, std::vector<std::uint8_t>(list.begin(), list.end()));
    // The our-forms tab shows and prints the template on this picture.
    std::filesystem::create_directories(workFolder / "ourforms");
    const std::filesystem::path picture = workFolder / "ourforms" / kGenericTemplateFormPicture;
    writeBinaryFile(picture, encodePng(renderScannerFormPage()));
    return {tmt, xml, forms, picture};
}

std::vector<std::filesystem::path> writeFormFiles(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> written;
    for (const FormPicture& f : blankFormPictures()) {
        written.push_back(folder / f.fileName);
        // Names ending in .jpg are stored at quality 85, all others as PNG.
        if (lowerExtension(written.back()) == ".jpg") {
            std::vector<uchar> jpeg;
            if (!cv::imencode(".jpg", f.image, jpeg, {cv::IMWRITE_JPEG_QUALITY, 85}))
                throw std::runtime_error("cannot encode JPEG");
            writeBytes(written.back(), jpeg);
        } else {
            writeBinaryFile(written.back(), encodePng(f.image));
        }
    }
    return written;
}

const std::vector<std::string>& myFormPictureNames()
{
    static const std::vector<std::string> names = {
        "9-12_6_1_A4P_120_300dpi.jpg",         "4-8_6_1_A4P_AZ_300dpi.jpg",
        "4-8_6_1_A4P_BIS_300dpi.jpg",          "4-8_6_1_A4P_IDE_300dpi.jpg",
        "9-12_6_1_A4P_Valilik_300dpi.jpg",     "4-8_6_1_A4P_MORVAL40_300dpi.jpg",
        "4-8_6_1_A4P_MORVAL50_300dpi.jpg",     "9-12_6_1_A4P_Domarek_ANKET_300dpi.jpg",
        "9-12_6_1_A4P_Domarek_OBM_300dpi.jpg", "9-12_6_1_A4P_Domarek_TBM_300dpi.jpg",
    };
    return names;
}

// The 'D' picture is encoded once and the same bytes are written under every model name, so these
// files are identical.
std::vector<std::filesystem::path> writeMyFormFiles(const std::filesystem::path& workFolder)
{
    std::vector<std::filesystem::path> written;
    // The my-forms models print in the 'D' model's frame.
    const PrintPictureEntry* d = nullptr;
    // The first 'D' entry of the list wins; later ones are ignored.
    for (const PrintPictureEntry& e : printPictureTable())
        if (e.code == 'D' && d == nullptr) d = &e;
    if (d == nullptr) throw std::logic_error("no 'D' model in the forms list");
    std::vector<uchar> jpeg;
    if (!cv::imencode(".jpg", printPicture(*d), jpeg, {cv::IMWRITE_JPEG_QUALITY, 85}))
        throw std::runtime_error("cannot encode JPEG");
    std::filesystem::create_directories(workFolder / "myforms");
    for (const std::string& name : myFormPictureNames()) {
        written.push_back(workFolder / "myforms" / name);
        writeBytes(written.back(), jpeg);
    }
    // The demo's maker's model (MasksData.xml) is the same 'D' sheet.
    std::filesystem::create_directories(workFolder / "havremontforms");
    written.push_back(workFolder / "havremontforms" / "HVR-12_D_300dpi.jpg");
    writeBytes(written.back(), jpeg);
    // A4 at 30 dpi, white: what a preview shows with no model chosen.
    std::vector<uchar> empty;
    // cv::Mat takes rows first: 297 mm at 30 dpi is about 351 rows, 210 mm about 248 columns.
    if (!cv::imencode(".bmp", cv::Mat(351, 248, CV_8UC1, cv::Scalar(255)), empty))
        throw std::runtime_error("cannot encode BMP");
    // Folders are created again here because ourforms may not exist yet; for existing ones the
    // call does nothing.
    for (const char* folder : {"myforms", "ourforms", "havremontforms"}) {
        std::filesystem::create_directories(workFolder / folder);
        written.push_back(workFolder / folder / "Empty.bmp");
        writeBytes(written.back(), empty);
    }
    return written;
}

} // namespace zembrik::sheetgen
