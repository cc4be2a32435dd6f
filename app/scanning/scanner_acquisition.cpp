/*
 * Takes pages from a scanner on a worker thread and feeds them one at a time to the reading. The
 * worker only fetches: each page, and then the end of the run, is posted to this object's thread,
 * where files, queue and notes are handled without locks. A page is saved, queued and started when
 * no evaluation runs; the reading's onIdle hook starts the next one. A closing note waits until
 * the queue is empty.
 */
#include "scanning/scanner_acquisition.h"

#include "common/atomic_file.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scanning/scanner_reading.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <utility>

namespace zembrik {

QImage CutPage(const QImage& page)
{
    int w = std::min(page.width(), 800);
    int h = std::min(page.height(), 1092);
    // The narrow case tests the uncut width: a 450 x 700 page becomes 400 x 546, a 1700 x 2200
    // page 800 x 1092. The minimums keep the rectangle inside the page, since copy() would pad
    // anything beyond it.
    if (page.width() <= 500) {
        w = std::min(w, 400);
        h = std::min(h, 546);
    }
    return page.copy(0, 0, w, h).convertToFormat(QImage::Format_RGB888);
}

QImage ReducePage(const QImage& page)
{
    QImage cut = CutPage(page);
    if (page.width() <= 500) return cut;
    // A plain stretch, as the reading expects.
    return cut.scaled(cut.width() / 2, cut.height() / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

std::filesystem::path NextCapturedFile(const std::filesystem::path& folder, int& counter)
{
    // Leaves the counter on the number it found; PageArrived steps past it.
    for (;; ++counter) {
        char name[32];
        std::snprintf(name, sizeof name, "Captured%04d.jpg", counter);
        std::error_code ec;
        if (!std::filesystem::exists(folder / name, ec)) return folder / name;
    }
}

namespace {

std::string Jpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

std::string EncodePage(const QImage& page, std::size_t minBytes)
{
    // Quality -1 is Qt's default. A gate of 0 accepts this first try.
    std::string bytes = Jpeg(ReducePage(page), -1);
    if (bytes.size() >= minBytes) return bytes;
    const QImage cut = CutPage(page);
    for (int quality : {90, 95, 100}) {
        bytes = Jpeg(cut, quality);
        if (bytes.size() >= minBytes) return bytes;
    }
    // Even quality 100 may stay below the gate; the largest attempt is then still returned.
    return bytes;
}

ScannerAcquisition::ScannerAcquisition(ScannerReading& reading, std::function<std::size_t()> minBytes, QObject* parent,
                                       PageSource pages)
    : QObject(parent), reading_(reading), minBytes_(std::move(minBytes)), pages_(std::move(pages))
{
    if (!pages_) pages_ = AcquireSanePages;
    ScannerTimeout.setInterval(15000);
    ScannerTimeout.setSingleShot(true);
    connect(&ScannerTimeout, &QTimer::timeout, this, &ScannerAcquisition::ScannerTimeoutTimer);
    reading_.onIdle = [this] { StartNext(); };
}

ScannerAcquisition::~ScannerAcquisition()
{
    // The worker uses this object's members, so it must end before they are destroyed. The join
    // lasts until the page source returns.
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    reading_.onIdle = nullptr;
}

void ScannerAcquisition::FillSources()
{
    sources = ListSaneDevices();
    SelectedSource = -1;
}

// Item 0 is the "--" entry, so it gives -1 and item 1 gives sources[0].
void ScannerAcquisition::SelectScannerComboChange(int item) { SelectedSource = item - 1; }

void ScannerAcquisition::StartScanningBtnClick()
{
    if (running_) return;
    // A finished thread stays joinable, and assigning over a joinable std::thread terminates the
    // program.
    if (worker_.joinable()) worker_.join();
    running_ = true;
    stop_ = false;
    const std::string device =
        SelectedSource >= 0 && SelectedSource < static_cast<int>(sources.size()) ? sources[SelectedSource].name : "";
    ScannerTimeout.start();
    worker_ = std::thread([this, device] {
        std::string error;
        const int pages = pages_(
            device,
            [this](QImage page) {
                // Queued calls keep their order, so every page of the run is handled before Ended.
                QMetaObject::invokeMethod(
                    this, [this, page = std::move(page)] { PageArrived(page); }, Qt::QueuedConnection);
            },
            [this] { return stop_.load(); }, error);
        QMetaObject::invokeMethod(
            this, [this, device, pages, error] { Ended(device, pages, error); }, Qt::QueuedConnection);
    });
}

void ScannerAcquisition::Ended(const std::string& device, int pages, const std::string& error)
{
    lastError = error;
    running_ = false;
    // Pages without an error need no note; onIdle carries on with the queue.
    if (pages > 0 && error.empty()) return;
    // The combo's name of the device; "--" for the default one.
    std::string shown = device.empty() ? std::string("--") : device;
    for (const SaneDevice& d : sources)
        if (d.name == device) shown = d.label;
    if (!error.empty() && device.empty() && sources.empty() && pages == 0)
        endNote_ = GetText(kNoScannerFoundText);
    else if (!error.empty())
        endNote_ = FormatUiText(GetText(kScannerFailedText), {Utf8ToUtf16(shown), Utf8ToUtf16(error)});
    else
        endNote_ = FormatUiText(GetText(kScannerGaveNoPageText), {Utf8ToUtf16(shown)});
    // After the pages still read, whose results clear the tab's lines.
    StartNext();
}

void ScannerAcquisition::ScannerTimeoutTimer()
{
    // Only asks the source to stop; running_ stays true until Ended arrives.
    stop_ = true;
    ScannerTimeout.stop();
}

void ScannerAcquisition::PageArrived(const QImage& page)
{
    // Paused while the page is encoded and saved, then restarted below with the full interval, but
    // only if the run hasn't ended.
    ScannerTimeout.stop();
    const std::filesystem::path file = NextCapturedFile(reading_.ScanFolder, CapturedImageCounter);
    ++CapturedImageCounter;
    const std::size_t gate = minBytes_ ? minBytes_() : 0;
    if (const FileWriteResult written = WriteWholeFile(file, EncodePage(page, gate))) {
        reading_.tab.dialogFile = file;
        queue_.push_back(file);
        StartNext();
    } else {
        reading_.Say(FormatUiText(GetText(kPageNotSavedText), {file.u16string(), Utf8ToUtf16(written.error)}));
    }
    if (running_) ScannerTimeout.start();
}

void ScannerAcquisition::StartNext()
{
    // One evaluation at a time: onIdle calls here again when it is over.
    if (reading_.ScannerThread) return;
    if (queue_.empty()) {
        // Emptied as it is said, so later idle calls don't repeat it.
        if (!endNote_.empty()) reading_.Say(std::exchange(endNote_, {}));
        return;
    }
    const std::filesystem::path file = queue_.front();
    queue_.pop_front();
    reading_.CurrentScanFile = file;
    reading_.StartScannerEvaluation(file, false, false);
}

bool ScannerAcquisition::waitUntilDone(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (running_ || !queue_.empty() || reading_.ScannerThread) {
        if (deadline.hasExpired()) return false;
        // The worker's pages and its end arrive as queued calls on this thread, so waiting without
        // processing events would never finish.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace zembrik
