/*
 * Checks how a camera is picked from the lists of device names and paths, and how the USB ids used
 * for that get into a path. The first test feeds DiscoverCameras hand-written lists and compares
 * the whole result, from the chosen index to the state of the combo box. The second builds a small
 * sysfs tree in a temporary directory, lets DevicePathWithUsbIds read it, and passes the resulting
 * path to DiscoverCameras, so that both sides are held to the same id format.
 */
#include "reading/camera_discovery.h"

#include "platform/video_devices.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zembrik {
namespace {

TEST(CameraDiscovery, Rules)
{
    const std::string id1 = "/dev/video0\\VID_0C45&PID_62C0&MI_00";
    const std::string id2 = "/dev/video2\\vid_1871&pid_0141&mi_00"; // compared upper-cased
    // `names` and `paths` run in parallel, one entry per device, and `cameraIndex` points into
    // them. It is -1 both when nothing was found and when the user has to choose; `notFound` and
    // `visible` tell these apart.
    struct Case {
        const char* name;
        std::vector<std::string> names, paths;
        int cameraIndex;
        std::vector<std::string> items;
        std::vector<int> instances;
        bool visible, rotate, notFound, restart;
    } cases[] = {
        {"own camera at once, not turned",
         {"Laptop", "Zembrik Kamera 2", "USB Cam"},
         {"/dev/a", "/dev/b", id1},
         1,
         {"Laptop_0", "Zembrik Kamera 2_0"},
         {0, 0},
         false,
         false,
         false,
         false},
        {"one reader camera",
         {"Laptop", "USB 2.0 Camera"},
         {"/dev/a", id1},
         1,
         {"USB 2.0 Camera_0"},
         {0},
         false,
         true,
         false,
         true},
        // Two of the same model: the user chooses; the second is instance 1.
        {"two reader cameras",
         {"USB 2.0 Camera", "Laptop", "USB 2.0 Camera"},
         {id1, "/dev/a", id2},
         -1,
         {"USB 2.0 Camera_0", "USB 2.0 Camera_1"},
         {0, 1},
         true,
         true,
         false,
         false},
        // A device of the model's name without an id only counts.
        {"same name without id",
         {"USB 2.0 Camera", "USB 2.0 Camera"},
         {"/dev/a", id1},
         1,
         {"USB 2.0 Camera_1"},
         {1},
         false,
         true,
         false,
         true},
        {"id but not a USB name", {"Webcam"}, {id1}, -1, {}, {}, false, false, true, true},
        {"no devices", {}, {}, -1, {}, {}, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraDiscovery d = DiscoverCameras(c.names, c.paths);
        EXPECT_EQ(d.cameraIndex, c.cameraIndex);
        // Split into two plain lists so that one comparison each covers the texts, their order and
        // their number.
        std::vector<std::string> items;
        std::vector<int> instances;
        for (const CameraComboItem& item : d.items) {
            items.push_back(item.text);
            instances.push_back(item.instance);
        }
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(instances, c.instances);
        EXPECT_EQ(d.comboVisible, c.visible);
        EXPECT_EQ(d.rotate, c.rotate);
        EXPECT_EQ(d.notFound, c.notFound);
        EXPECT_EQ(d.restartEnabled, c.restart);
    }
}

// A video node's USB ids come from sysfs: its device is the USB interface,
// whose parent holds the vendor and product.
TEST(CameraDiscovery, DevicePathsCarryTheUsbIds)
{
    namespace fs = std::filesystem;
    test::TempWorkDir dir;
    const fs::path root = dir.path() / "sys";
    // `1-1` stands for the USB device and `1-1:1.0` below it for its interface. The directories
    // have to exist before the files, as an ofstream creates no directories.
    const fs::path usb = root / "devices/usb1/1-1";
    fs::create_directories(usb / "1-1:1.0");
    fs::create_directories(root / "class/video4linux/video0");
    fs::create_directories(root / "class/video4linux/video1");
    // The ids are written in lower case with a line end, while the expected path has them in upper
    // case and without it.
    std::ofstream(usb / "idVendor") << "0c45\n";
    std::ofstream(usb / "idProduct") << "62c0\n";
    std::ofstream(usb / "1-1:1.0/bInterfaceNumber") << "00\n";
    // The ids can be reached only through the link's target, whose parent is `1-1`; the parent of
    // the link's own path is `video0`, which holds none. `video1` gets no link and so serves as
    // the node without ids.
    fs::create_directory_symlink(usb / "1-1:1.0", root / "class/video4linux/video0/device");
    const QString sys = QString::fromStdString(root.string());
    const QString path = DevicePathWithUsbIds(QStringLiteral("/dev/video0"), sys);
    EXPECT_EQ(path, QStringLiteral("/dev/video0\\VID_0C45&PID_62C0&MI_00"));
    // The discovery finds the reader's camera by that path.
    EXPECT_EQ(DiscoverCameras({"USB 2.0 Camera"}, {path.toStdString()}).cameraIndex, 0);
    // Without the ids (no device link, not a video node) the id alone.
    EXPECT_EQ(DevicePathWithUsbIds(QStringLiteral("/dev/video1"), sys), QStringLiteral("/dev/video1"));
    EXPECT_EQ(DevicePathWithUsbIds(QStringLiteral("0x1234"), sys), QStringLiteral("0x1234"));
}

} // namespace
} // namespace zembrik
