/*
 * Lists scanners and reads pages from one through SANE. Each public call takes the process-wide
 * lock, starts SANE for its own duration and shuts it down on return, so no handle or device list
 * outlives a call. Acquiring opens the device, sets colour mode, document feeder and resolution
 * where offered, then starts and reads page after page until the feeder is empty, the caller stops
 * it or an error occurs.
 */
#include "platform/sane_scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace zembrik {
namespace {

// SANE's calls are not to be made from two threads at once.
std::mutex& SaneLock()
{
    static std::mutex lock;
    return lock;
}

// Pairs sane_init with sane_exit. Declare it after the lock guard: destruction runs in reverse, so
// SANE is shut down while the lock is still held.
class SaneInit {
public:
    SaneInit() { ok_ = sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~SaneInit()
    {
        if (ok_) sane_exit();
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

int FindOption(SANE_Handle h, const char* name)
{
    // Option 0 holds the number of options, so the search starts at 1; a null descriptor marks the
    // end.
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
        if (d == nullptr) return -1;
        if (d->name != nullptr && std::strcmp(d->name, name) == 0) return i;
    }
}

// Picks the first offered string that contains `wanted`, since backends word their choices
// differently. Without the option, a string list or a match, the device keeps its setting.
void SetString(SANE_Handle h, const char* name, const char* wanted)
{
    const int i = FindOption(h, name);
    if (i < 0) return;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return;
    for (const SANE_String_Const* s = d->constraint.string_list; *s != nullptr; ++s)
        if (std::strstr(*s, wanted) != nullptr) {
            // The option's size includes the terminator; the zero fill and the copy of at most
            // size - 1 characters keep the value terminated.
            std::vector<char> value(static_cast<std::size_t>(d->size), '\0');
            std::strncpy(value.data(), *s, value.size() - 1);
            sane_control_option(h, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
            return;
        }
}

// 100 dpi or the offered value nearest to it.
void SetResolution(SANE_Handle h)
{
    const int i = FindOption(h, SANE_NAME_SCAN_RESOLUTION);
    if (i < 0) return;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    const bool fixed = d->type == SANE_TYPE_FIXED;
    double best = 100;
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        double distance = 1e9;
        // Entry 0 is the count of values. From 75, 150 and 300 the choice is 75 (25 away); on a
        // tie the earlier entry stays.
        for (SANE_Int k = 1; k <= d->constraint.word_list[0]; ++k) {
            const SANE_Word w = d->constraint.word_list[k];
            const double v = fixed ? SANE_UNFIX(w) : w;
            if (std::abs(v - 100) < distance) distance = std::abs(v - 100), best = v;
        }
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range* r = d->constraint.range;
        const double lo = fixed ? SANE_UNFIX(r->min) : r->min, hi = fixed ? SANE_UNFIX(r->max) : r->max;
        // A range of 150 to 600 gives 150, one of 50 to 600 gives 100.
        best = std::min(std::max(100.0, lo), hi);
    }
    SANE_Word value = fixed ? SANE_FIX(best) : static_cast<SANE_Word>(std::lround(best));
    sane_control_option(h, i, SANE_ACTION_SET_VALUE, &value, nullptr);
}

QImage ReadPage(SANE_Handle h, SANE_Status& status)
{
    SANE_Parameters p{};
    status = sane_get_parameters(h, &p);
    if (status != SANE_STATUS_GOOD) return {};
    std::vector<SANE_Byte> bytes;
    SANE_Byte buffer[32768];
    for (;;) {
        SANE_Int got = 0;
        status = sane_read(h, buffer, sizeof buffer, &got);
        // End of file is the normal end of a page, so the status is set back to good below.
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) return {};
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    status = SANE_STATUS_GOOD;
    // A device that can't tell the height in advance reports -1 lines; it then follows from the
    // data: 2,805,000 bytes at 2550 a line make 1100 lines.
    const int lines = p.lines > 0 ? p.lines : static_cast<int>(bytes.size() / std::max(1, p.bytes_per_line));
    if (p.depth != 8 || lines <= 0) return {};
    const bool colour = p.format == SANE_FRAME_RGB;
    QImage image(p.pixels_per_line, lines, colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    for (int y = 0; y < lines; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(p.bytes_per_line);
        if (at + static_cast<std::size_t>(p.bytes_per_line) > bytes.size()) break;
        // Row lengths can differ because QImage pads rows to four bytes: 10 colour pixels take 30
        // bytes but a 32-byte row. The shorter length keeps the copy inside both.
        std::memcpy(image.scanLine(y), bytes.data() + at,
                    std::min<std::size_t>(static_cast<std::size_t>(p.bytes_per_line),
                                          static_cast<std::size_t>(image.bytesPerLine())));
    }
    return image;
}

} // namespace

std::vector<SaneDevice> ListSaneDevices()
{
    std::lock_guard guard(SaneLock());
    SaneInit init;
    std::vector<SaneDevice> devices;
    if (!init.ok()) return devices;
    const SANE_Device** list = nullptr;
    // SANE_TRUE asks for local devices only, leaving out network scanners.
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || list == nullptr) return devices;
    for (const SANE_Device** d = list; *d != nullptr; ++d)
        devices.push_back({(*d)->name, std::string((*d)->vendor) + " " + (*d)->model});
    return devices;
}

int AcquireSanePages(const std::string& device, const std::function<void(QImage)>& page,
                     const std::function<bool()>& stop, std::string& error)
{
    std::lock_guard guard(SaneLock());
    SaneInit init;
    if (!init.ok()) {
        error = "SANE did not start";
        return 0;
    }
    // An empty name means the first local device SANE lists.
    std::string name = device;
    if (name.empty()) {
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_TRUE) == SANE_STATUS_GOOD && list != nullptr && list[0] != nullptr)
            name = list[0]->name;
    }
    SANE_Handle h = nullptr;
    SANE_Status status = sane_open(name.c_str(), &h);
    if (status != SANE_STATUS_GOOD) {
        error = sane_strstatus(status);
        return 0;
    }
    SetString(h, SANE_NAME_SCAN_MODE, "Color");
    SetString(h, SANE_NAME_SCAN_SOURCE, "Automatic Document Feeder");
    SetResolution(h);
    int pages = 0;
    // `stop` is asked only between pages; a page being read is finished first.
    while (!(stop && stop())) {
        status = sane_start(h);
        // An empty feeder ends the batch normally and leaves `error` untouched.
        if (status == SANE_STATUS_NO_DOCS) break;
        if (status != SANE_STATUS_GOOD) {
            error = sane_strstatus(status);
            break;
        }
        QImage image = ReadPage(h, status);
        if (status != SANE_STATUS_GOOD || image.isNull()) {
            error = sane_strstatus(status);
            break;
        }
        ++pages;
        // Runs with the SANE lock held, so the callback must not call ListSaneDevices or
        // AcquireSanePages. Pages handed over before a later error still count in the result.
        page(std::move(image));
    }
    sane_cancel(h);
    sane_close(h);
    return pages;
}

} // namespace zembrik
