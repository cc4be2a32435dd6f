#pragma once
// Document scanners through SANE: the device list, and an acquisition that
// reads colour pages at 100 dpi (or the nearest resolution offered) from
// the feeder until the device has no more documents.

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace zembrik {

struct SaneDevice {
    std::string name;  // what sane_open takes
    std::string label; // vendor and model, for the combo
};

// The devices SANE finds (local ones only); empty when SANE cannot start.
std::vector<SaneDevice> ListSaneDevices();

// Opens `device` (empty: the first one), reads every page and hands each to
// `page` on the calling thread; stops when the device reports no more
// documents, or when `stop` answers true between pages. Returns the number
// of pages read; `error` gets SANE's reason for a failure.
int AcquireSanePages(const std::string& device, const std::function<void(QImage)>& page,
                     const std::function<bool()>& stop, std::string& error);

} // namespace zembrik
