#pragma once
// The machine's video capture devices by display name and device path, for
// the camera discovery. The devices come from a source that tests replace.

#include <QString>
#include <QStringList>

#include <vector>

namespace zembrik {

struct VideoInputDevice {
    QString description;
    QString id;
    bool hasVideoFormats = true;
};

// "<id>\\VID_vvvv&PID_pppp&MI_ii" for a video node (/dev/videoN) of a USB
// device, read under `sysRoot`; the id alone when the ids are not known.
QString DevicePathWithUsbIds(const QString& id, const QString& sysRoot = QStringLiteral("/sys"));

class VideoDeviceSource {
public:
    virtual ~VideoDeviceSource() = default;
    virtual std::vector<VideoInputDevice> videoInputs() const = 0;
};

// Qt Multimedia's devices.
class SystemVideoDeviceSource final : public VideoDeviceSource {
public:
    std::vector<VideoInputDevice> videoInputs() const override;
};

// Appends one name and one path (the id with the USB ids where the system
// knows them) per device (the lists are not cleared). A
// device without a name is "USB_Generic"; a device that offers no video
// format (a camera's metadata node) is left out of both, so the two lists
// always pair by index.
void ListVideoInputDevices(QStringList& names, QStringList& paths, const VideoDeviceSource& source);
void ListVideoInputDevices(QStringList& names, QStringList& paths);

} // namespace zembrik
