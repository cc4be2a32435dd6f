/*
 * Turns camera pictures and picture files into the fixed 640 x 480 frames the reading engine
 * takes. CameraSource ties a device to a video sink and emits each usable picture at the size it
 * came in; ToEngineFrame cuts, scales and turns such a picture, and CopyEngineBytes packs the
 * result. The picture's size decides the scaling: none, the bilinear scaler here, or Qt's smooth
 * one. Session and camera are rebuilt at each start, while the sink lives as long as the source.
 */
#include "platform/camera_frames.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zembrik {

// Compares w * 3 with h * 4 to find the side that is too long, in long long so that the products
// cannot overflow. 1920 x 1080 gives 5760 > 4320, so the cut is 1440 wide from x = 240; 600 x 800
// keeps its width and gets 450 rows from y = 175.
QRect CentreCut43(QSize size)
{
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0) return {};
    if (static_cast<long long>(w) * 3 > static_cast<long long>(h) * 4) {
        const int cw = static_cast<int>(static_cast<long long>(h) * 4 / 3);
        return {(w - cw) / 2, 0, cw, h};
    }
    const int ch = static_cast<int>(static_cast<long long>(w) * 3 / 4);
    return {0, (h - ch) / 2, w, ch};
}

namespace {

// a and b blended by w / 256, two 8-bit channels at a time.
inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t v = 256 - w;
    // A weighted sum is at most 255 * 256 = 65280, so it fits its 16 bits and never carries into
    // the other channel.
    const std::uint32_t rb = (((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    // These two channels were shifted down before the product, which leaves the result 8 bits up,
    // just where they belong; a mask is enough.
    const std::uint32_t ag = ((((a >> 8) & 0xFF00FF) * v + ((b >> 8) & 0xFF00FF) * w)) & 0xFF00FF00;
    return rb | ag;
}

struct Sample {
    int at;
    std::uint32_t w; // weight of the next pixel, of 256
};

// Where each output pixel samples its source (pixel centres aligned).
std::vector<Sample> Samples(int from, int length, int to)
{
    std::vector<Sample> s(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(length) / to;
    for (int i = 0; i < to; ++i) {
        // From 1280 to 640 the first position is 0.5, which is pixel 0 with weight 128 for pixel
        // 1. Enlarging can leave the source: from 320 to 640 it starts at -0.25, hence the clamp.
        double x = (i + 0.5) * scale - 0.5;
        x = std::clamp(x, 0.0, static_cast<double>(length - 1));
        int at = static_cast<int>(x);
        std::uint32_t w = static_cast<std::uint32_t>(std::lround((x - at) * 256));
        if (at >= length - 1) at = length - 1, w = 0;
        // A fraction that rounds to 256 is the next pixel itself. The last pixel was dealt with
        // just above, so this step stays inside.
        if (w == 256) ++at, w = 0;
        s[static_cast<std::size_t>(i)] = {from + at, w};
    }
    return s;
}

// Bilinear scaling of the cut to 640 x 480, for cuts at most twice as large:
// every source pixel then still counts. Rows are blended first, over the
// cut's whole width in one straight run, then the columns.
void ScaleBilinear(const QImage& src, const QRect& cut, bool rotate, QImage& out)
{
    // Columns count from 0 because the blended line starts at the cut's left edge; rows count from
    // cut.y() because they are read from the whole picture.
    const auto xs = Samples(0, cut.width(), kEngineFrameWidth);
    const auto ys = Samples(cut.y(), cut.height(), kEngineFrameHeight);
    const int lastY = src.height() - 1, lastX = cut.width() - 1;
    // One spare pixel, a copy of the last, so that at + 1 is always inside.
    std::vector<std::uint32_t> line(static_cast<std::size_t>(cut.width()) + 1);
    for (int y = 0; y < kEngineFrameHeight; ++y) {
        const Sample sy = ys[static_cast<std::size_t>(y)];
        const auto* r0 = reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy.at)) + cut.x();
        // The clamp only keeps the read inside: on the picture's last row the lower row has weight
        // 0.
        const auto* r1 =
            reinterpret_cast<const std::uint32_t*>(src.constScanLine(std::min(sy.at + 1, lastY))) + cut.x();
        // Byte by byte in 16 bits, which the compiler turns into vector code.
        const auto* b0 = reinterpret_cast<const std::uint8_t*>(r0);
        const auto* b1 = reinterpret_cast<const std::uint8_t*>(r1);
        auto* lb = reinterpret_cast<std::uint8_t*>(line.data());
        const auto w = static_cast<std::uint16_t>(sy.w), v = static_cast<std::uint16_t>(256 - sy.w);
        const int bytes = 4 * cut.width();
        for (int i = 0; i < bytes; ++i)
            lb[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(b0[i] * v + b1[i] * w) >> 8);
        line[static_cast<std::size_t>(cut.width())] = line[static_cast<std::size_t>(lastX)];
        const std::uint32_t* l = line.data();
        // Half a turn is made of two flips: rows are written bottom up here, and each finished row
        // is reversed below.
        const int oy = rotate ? kEngineFrameHeight - 1 - y : y;
        auto* o = reinterpret_cast<std::uint32_t*>(out.scanLine(oy));
        for (int x = 0; x < kEngineFrameWidth; ++x) {
            const Sample sx = xs[static_cast<std::size_t>(x)];
            o[x] = Blend(l[sx.at], l[sx.at + 1], sx.w) | 0xFF000000u;
        }
        if (rotate) std::reverse(o, o + kEngineFrameWidth);
    }
}

} // namespace

// RGB32 and ARGB32 both keep a pixel as one 32-bit word in the same channel order, so the scaler
// reads either as it is; other formats are converted first.
QImage ToEngineFrame(const QImage& picture, bool rotate)
{
    if (picture.isNull()) return {};
    QImage src = picture;
    if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32)
        src = src.convertToFormat(QImage::Format_RGB32);
    QImage frame;
    if (src.width() == kEngineFrameWidth && src.height() == kEngineFrameHeight) {
        frame = src.convertToFormat(QImage::Format_RGB32);
        if (rotate) frame = frame.mirrored(true, true);
        return frame;
    }
    const QRect cut = CentreCut43(src.size());
    // Bilinear blending reads two source pixels per axis, which covers a reduction down to one
    // half. 1280 x 720 is cut to 960 x 720 and goes this way; 1920 x 1080 is cut to 1440 x 1080
    // and is averaged below.
    if (cut.width() <= 2 * kEngineFrameWidth && cut.height() <= 2 * kEngineFrameHeight) {
        frame = QImage(kEngineFrameWidth, kEngineFrameHeight, QImage::Format_RGB32);
        ScaleBilinear(src, cut, rotate, frame);
        return frame;
    }
    // Larger pictures are averaged, so that thin marks are not skipped.
    frame = src.copy(cut)
                .scaled(kEngineFrameWidth, kEngineFrameHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
    if (rotate) frame = frame.mirrored(true, true);
    return frame;
}

// Reads 640 x 480 pixels of 32 bits whatever the frame's own size and format, so pass only a
// non-null result of ToEngineFrame.
void CopyEngineBytes(const QImage& frame, unsigned char* out)
{
    for (int y = 0; y < kEngineFrameHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < kEngineFrameWidth; ++x) {
            *out++ = static_cast<unsigned char>(qBlue(row[x]));
            *out++ = static_cast<unsigned char>(qGreen(row[x]));
            *out++ = static_cast<unsigned char>(qRed(row[x]));
        }
    }
}

QImage LoadFramePicture(const QString& path)
{
    QImageReader reader(path);
    const QByteArray format = reader.format().toLower();
    if (format != "bmp" && format != "png" && format != "jpeg" && format != "jpg") return {};
    return reader.read();
}

CameraSource::CameraSource(QObject* parent) : QObject(parent), sink_(new QVideoSink(this))
{
    connect(sink_, &QVideoSink::videoFrameChanged, this, &CameraSource::OnVideoFrame);
}

CameraSource::~CameraSource() { stop(); }

// The old camera is stopped first, so an unknown id leaves none running. True means that the
// device was found and told to start; a later failure comes as cameraLost. Without a 640 x 480
// format the camera keeps its default one.
bool CameraSource::start(const QByteArray& deviceId)
{
    stop();
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        if (device.id() != deviceId) continue;
        camera_ = std::make_unique<QCamera>(device);
        for (const QCameraFormat& format : device.videoFormats())
            if (format.resolution() == QSize(kEngineFrameWidth, kEngineFrameHeight)) {
                camera_->setCameraFormat(format);
                break;
            }
        session_ = std::make_unique<QMediaCaptureSession>();
        session_->setCamera(camera_.get());
        session_->setVideoSink(sink_);
        connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error) {
            if (error != QCamera::NoError) emit cameraLost();
        });
        camera_->start();
        return true;
    }
    return false;
}

void CameraSource::stop()
{
    // The sink is taken off the session first because it serves the next one too, and the session
    // goes before the camera it points to. With nothing started this does nothing.
    if (camera_) camera_->stop();
    if (session_) session_->setVideoSink(nullptr);
    session_.reset();
    camera_.reset();
}

bool CameraSource::running() const { return camera_ && camera_->isActive(); }

void CameraSource::OnVideoFrame(const QVideoFrame& frame)
{
    if (!frame.isValid()) return;
    const QImage image = frame.toImage();
    if (!image.isNull()) emit frameArrived(image);
}

} // namespace zembrik
