#pragma once
// Pictures of the camera card (layout 66): the printed card and frames as the camera sees them.

#include <opencv2/core.hpp>

#include "sheetgen/camera_cards.h"
#include "sheetgen/sheet_renderer.h"

namespace zembrik::sheetgen {

inline constexpr int kCameraWidth = 640;
inline constexpr int kCameraHeight = 480;

// Blank card at 300 dpi, 8-bit grey.
cv::Mat renderCameraCardPage();

// Draws answers (questions 1-10) and the three-digit student number on a 300-dpi card.
void drawCameraMarks(cv::Mat& card300, const SheetMarks& marks, MarkStyle style, cv::RNG& rng);

// Blank card of the family at 300 dpi: the picture is the card's frame.
cv::Mat renderCardPage(const CameraCard& card);

// Draws answers, student number and booklet on a 300-dpi card of the family.
void drawCardMarks(cv::Mat& card300, const CameraCard& card, const SheetMarks& marks, MarkStyle style, cv::RNG& rng);

// A card picture held under the camera with its frame (page pixels) in the middle of a 640 x 480
// grey view: about 470 pixels wide, or with `fillView` as large as a frame turned by up to 5
// degrees fits 20 pixels inside the view.
cv::Mat placeFrameInCameraView(const cv::Mat& card300, const cv::Rect2d& frame, double rotateDegrees,
                               double perspective, cv::RNG& rng, cv::Mat* cardToFrame, bool fillView = false);

// The card held under the camera: a 640 x 480 grey picture with the card's frame about 470 pixels
// wide in the middle, turned and tilted as asked. Returns the 3x3 card-to-picture homography in
// `cardToFrame` when it is not null.
cv::Mat placeCardInCameraView(const cv::Mat& card300, double rotateDegrees, double perspective, cv::RNG& rng,
                              cv::Mat* cardToFrame);

} // namespace zembrik::sheetgen
