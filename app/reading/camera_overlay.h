#pragma once
// Pictures of the settings tab: what the camera engine found in the last
// frame drawn over its working image, and the camera's state when it is
// stopped or not running.

#include <zembrik/zembrik_web_engine.h>

#include <QFont>
#include <QImage>
#include <QString>

namespace zembrik {

struct OverlayInput {
    // The engine's working image, 640 x 480 red-green-blue; null: black.
    const unsigned char* imageRgb = nullptr;
    const pix_track* marks = nullptr;
    const pix_track* frame = nullptr;
    const MyPoint* innerFrame = nullptr;
    const th_region* regions = nullptr;
    bool resultEmpty = true;
    bool debug = false;
};

// The engine's results as the engine returns them now.
OverlayInput EngineOverlayInput(bool resultEmpty, bool debug);

// 640 x 480: the image, the frame (teal for a read, red otherwise), in debug
// mode the inner frame and the threshold lines, and a square round each mark.
QImage PaintCameraOverlay(const OverlayInput& in);

// The grey state picture: one line when the user stopped the camera, two
// (the second below the first) otherwise.
QImage PaintCameraState(QSize size, const QFont& font, const QString& first, const QString& second);

} // namespace zembrik
