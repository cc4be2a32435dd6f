#pragma once
// Which video input is the reader's camera: by the name of the reader's own
// camera, else by the USB ids of its model, and what the camera combo and
// its neighbours show after the search.

#include <string>
#include <vector>

namespace zembrik {

inline constexpr const char* kOwnCameraPrefix = "Zembrik Kamera";
inline constexpr const char* kCameraIds[] = {"VID_0C45&PID_62C0&MI_00", "VID_1871&PID_0141&MI_00",
                                             "VID_1871&PID_0143&MI_00"};

struct CameraComboItem {
    std::string text;
    // The device's index in the list, -1 for the first item.
    int device = -1;
    // Its instance number among the devices of the same name.
    int instance = 0;
};

struct CameraDiscovery {
    int cameraIndex = -1;
    std::vector<int> candidates;
    // Items after the first ("choose") item; with nothing found the combo
    // holds only the not-found text.
    std::vector<CameraComboItem> items;
    bool notFound = false;
    int comboItem = 0;
    bool comboEnabled = true;
    bool comboVisible = false;
    bool restartEnabled = true;
    int studentViewLeft = 103;
    bool rotate = false;
};

// `names` and `paths` pair by index.
CameraDiscovery DiscoverCameras(const std::vector<std::string>& names, const std::vector<std::string>& paths);

} // namespace zembrik
