#pragma once
// Camera frames for the reading engine: any picture becomes 640 x 480 (a
// 4:3 centre cut, scaled, never stretched), turned by half a turn when
// asked, and goes to the engine in blue-green-red byte order. The camera itself is Qt Multimedia's,
// behind a small source whose frames arrive through its video sink.

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;

namespace zembrik {

inline constexpr int kEngineFrameWidth = 640;
inline constexpr int kEngineFrameHeight = 480;

// 640 x 480 Format_RGB32, ready to be shown. A null picture gives a null
// image.
QImage ToEngineFrame(const QImage& picture, bool rotate);

// The frame's pixels as the engine reads them: rows packed, three bytes a
// pixel, blue, green, red. `out` holds 640 x 480 x 3 bytes.
void CopyEngineBytes(const QImage& frame, unsigned char* out);

// The largest centre rectangle of `size` with the sides 4:3.
QRect CentreCut43(QSize size);

// A picture file read as a camera frame would be (BMP, PNG or JPEG); a null
// image when the file is not a readable picture.
QImage LoadFramePicture(const QString& path);

// One camera at a time; frames arrive as `frameArrived` on the thread of
// the source.
class CameraSource : public QObject {
    Q_OBJECT
public:
    explicit CameraSource(QObject* parent = nullptr);
    ~CameraSource() override;

    // Connects and runs the video input with this id; prefers the device's
    // 640 x 480 format. False when no such input exists.
    bool start(const QByteArray& deviceId);
    void stop();
    bool running() const;
    // The running camera, null when none.
    QCamera* camera() const { return camera_.get(); }
    // The sink frames go through; tests hand it frames as a camera would.
    QVideoSink* sink() const { return sink_; }

signals:
    void frameArrived(const QImage& frame);
    // The camera failed or went away.
    void cameraLost();

private:
    void OnVideoFrame(const QVideoFrame& frame);

    QVideoSink* sink_ = nullptr;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QCamera> camera_;
};

} // namespace zembrik
