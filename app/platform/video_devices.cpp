#include "platform/video_devices.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace zembrik {

std::vector<VideoInputDevice> SystemVideoDeviceSource::videoInputs() const
{
    std::vector<VideoInputDevice> devices;
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        devices.push_back({d.description(), QString::fromUtf8(d.id()), !d.videoFormats().isEmpty()});
    return devices;
}

void ListVideoInputDevices(QStringList& names, QStringList& paths, const VideoDeviceSource& source)
{
    for (const VideoInputDevice& d : source.videoInputs()) {
        if (!d.hasVideoFormats) continue;
        names.append(d.description.isEmpty() ? QStringLiteral("USB_Generic") : d.description);
        paths.append(d.id);
    }
}

void ListVideoInputDevices(QStringList& names, QStringList& paths)
{
    ListVideoInputDevices(names, paths, SystemVideoDeviceSource{});
}

} // namespace zembrik
