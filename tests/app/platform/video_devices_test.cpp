/*
 * Feeds made-up device lists to ListVideoInputDevices and compares the two lists it fills. Entry i
 * of the names belongs to entry i of the paths, so a device is added to both or to neither. Both
 * start with an entry that must stay first, as new ones are appended.
 */
#include "platform/video_devices.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

struct FakeSource : VideoDeviceSource {
    std::vector<VideoInputDevice> devices;
    std::vector<VideoInputDevice> videoInputs() const override { return devices; }
};

TEST(VideoDevices, NamesAndPathsPairByIndex)
{
    struct Case {
        std::vector<VideoInputDevice> devices;
        QStringList names;
        QStringList paths;
    };
    // The second case has a device without a name, which is listed as USB_Generic.
    const Case cases[] = {
        {{}, {"kept"}, {"kept"}},
        {{{"", "/dev/video0", true}, {"HD Kamera", "/dev/video2", true}},
         {"kept", "USB_Generic", "HD Kamera"},
         {"kept", "/dev/video0", "/dev/video2"}},
        // A metadata node offers no video format and is left out of both.
        {{{"HD Kamera", "/dev/video0", true}, {"HD Kamera", "/dev/video1", false}},
         {"kept", "HD Kamera"},
         {"kept", "/dev/video0"}},
    };
    for (const Case& c : cases) {
        FakeSource source;
        source.devices = c.devices;
        QStringList names{"kept"}, paths{"kept"};
        ListVideoInputDevices(names, paths, source);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(paths, c.paths);
    }
}

} // namespace
} // namespace zembrik
