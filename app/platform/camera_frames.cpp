#include "platform/camera_frames.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace zembrik {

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

QImage ToEngineFrame(const QImage& picture, bool rotate)
{
    if (picture.isNull()) return {};
    QImage frame;
    if (picture.width() == kEngineFrameWidth && picture.height() == kEngineFrameHeight) {
        frame = picture.convertToFormat(QImage::Format_BGR888);
    } else {
        const QImage cut = picture.copy(CentreCut43(picture.size()));
        frame = cut.scaled(kEngineFrameWidth, kEngineFrameHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_BGR888);
    }
    if (rotate) frame = frame.mirrored(true, true);
    return frame;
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
