/*
 * Pairs display names with device paths for the video inputs Qt Multimedia reports. The short
 * overload supplies the system source, the long one filters its devices and passes each kept id
 * through DevicePathWithUsbIds. That function follows the video node through sysfs to the USB
 * device above it, and where a step finds nothing the id comes back unchanged.
 */
#include "platform/video_devices.h"

#include <QCameraDevice>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>

namespace zembrik {

std::vector<VideoInputDevice> SystemVideoDeviceSource::videoInputs() const
{
    std::vector<VideoInputDevice> devices;
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        devices.push_back({d.description(), QString::fromUtf8(d.id()), !d.videoFormats().isEmpty()});
    return devices;
}

namespace {

// A file that cannot be opened gives an empty string, which the caller takes as an id not known.
// Lower-case hex digits come out in upper case, 0a1b as 0A1B.
QString ReadTrimmed(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).trimmed().toUpper();
}

} // namespace

QString DevicePathWithUsbIds(const QString& id, const QString& sysRoot)
{
    const QString node = QFileInfo(id).fileName();
    if (!node.startsWith(QLatin1String("video"))) return id;
    // The node's device is the USB interface; its parent is the USB device.
    const QString iface = QFileInfo(sysRoot + QStringLiteral("/class/video4linux/") + node + QStringLiteral("/device"))
                              .canonicalFilePath();
    if (iface.isEmpty()) return id;
    // dir() drops the last component, so an interface at .../1-2/1-2:1.0 leads to the device at
    // .../1-2, where the vendor and product ids lie.
    const QString usb = QFileInfo(iface).dir().path();
    const QString vendor = ReadTrimmed(usb + QStringLiteral("/idVendor"));
    const QString product = ReadTrimmed(usb + QStringLiteral("/idProduct"));
    const QString number = ReadTrimmed(iface + QStringLiteral("/bInterfaceNumber"));
    if (vendor.isEmpty() || product.isEmpty() || number.isEmpty()) return id;
    return id + QStringLiteral("\\VID_") + vendor + QStringLiteral("&PID_") + product + QStringLiteral("&MI_") + number;
}

void ListVideoInputDevices(QStringList& names, QStringList& paths, const VideoDeviceSource& source)
{
    for (const VideoInputDevice& d : source.videoInputs()) {
        if (!d.hasVideoFormats) continue;
        names.append(d.description.isEmpty() ? QStringLiteral("USB_Generic") : d.description);
        paths.append(DevicePathWithUsbIds(d.id));
    }
}

void ListVideoInputDevices(QStringList& names, QStringList& paths)
{
    ListVideoInputDevices(names, paths, SystemVideoDeviceSource{});
}

} // namespace zembrik
