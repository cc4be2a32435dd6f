/*
 * Picks the reading camera from parallel lists of device names and paths and derives the state of
 * the camera controls. A name that begins with kOwnCameraPrefix wins at once. Otherwise paths are
 * matched, ignoring case, against kCameraIds: one hit is chosen, several are offered, and none
 * sets notFound. Device numbers are positions in the lists, so callers must keep their own list in
 * the same order.
 */
#include "reading/camera_discovery.h"

#include "common/ascii_case.h"

#include <algorithm>

namespace zembrik {
namespace {

bool HasCameraId(const std::string& path)
{
    const std::string up = AsciiUppered(path);
    return std::any_of(std::begin(kCameraIds), std::end(kCameraIds),
                       [&](const char* id) { return up.find(id) != std::string::npos; });
}

// Instance number of device i among the devices of its name before it.
int InstanceOf(const std::vector<std::string>& names, std::size_t i)
{
    return static_cast<int>(std::count(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]));
}

} // namespace

CameraDiscovery DiscoverCameras(const std::vector<std::string>& names, const std::vector<std::string>& paths)
{
    CameraDiscovery d;
    const std::size_t count = std::min(names.size(), paths.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int k = InstanceOf(names, i);
        d.items.push_back({names[i] + "_" + std::to_string(k), static_cast<int>(i), k});
        if (names[i].rfind(kOwnCameraPrefix, 0) == 0) {
            d.cameraIndex = static_cast<int>(i);
            // Items holds every device up to this one, so below the heading in row 0 device i
            // stands in row i + 1.
            d.comboItem = static_cast<int>(i) + 1;
            d.comboEnabled = false;
            d.comboVisible = false;
            d.restartEnabled = false;
            d.studentViewLeft = 103;
            return d;
        }
    }
    d.items.clear();
    std::string model;
    // The last match decides the model, and only devices of exactly that name become candidates.
    for (std::size_t i = 0; i < count; ++i)
        if (HasCameraId(paths[i]) && AsciiUppered(names[i]).rfind("USB", 0) == 0) model = names[i];
    int k = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (model.empty() || names[i] != model) continue;
        if (HasCameraId(paths[i])) {
            d.items.push_back({names[i] + "_" + std::to_string(k), static_cast<int>(i), k});
            d.candidates.push_back(static_cast<int>(i));
            d.rotate = true;
        }
        // Devices without a known id are counted too: if only the second of three namesakes has
        // one, its text ends in _1.
        ++k;
    }
    if (d.candidates.size() == 1) {
        d.cameraIndex = d.candidates.front();
        d.comboItem = 1;
        d.comboEnabled = false;
        d.comboVisible = false;
        d.studentViewLeft = 103;
        d.restartEnabled = true;
    } else if (d.candidates.size() > 1) {
        d.comboItem = 0;
        d.comboEnabled = true;
        d.comboVisible = true;
        d.studentViewLeft = 16;
        d.restartEnabled = false;
    } else {
        d.notFound = true;
        d.comboEnabled = false;
        d.comboVisible = false;
        d.studentViewLeft = 103;
        d.restartEnabled = true;
    }
    return d;
}

} // namespace zembrik
