#include "scanning/scanner_acquisition.h"

#include "common/atomic_file.h"
#include "scanning/scanner_reading.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>

namespace zembrik {

QImage CutPage(const QImage& page)
{
    int w = std::min(page.width(), 800);
    int h = std::min(page.height(), 1092);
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
    std::string bytes = Jpeg(ReducePage(page), -1);
    if (bytes.size() >= minBytes) return bytes;
    const QImage cut = CutPage(page);
    for (int quality : {90, 95, 100}) {
        bytes = Jpeg(cut, quality);
        if (bytes.size() >= minBytes) return bytes;
    }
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
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    reading_.onIdle = nullptr;
}

void ScannerAcquisition::FillSources()
{
    sources = ListSaneDevices();
    SelectedSource = -1;
}

void ScannerAcquisition::SelectScannerComboChange(int item) { SelectedSource = item - 1; }

void ScannerAcquisition::StartScanningBtnClick()
{
    if (running_) return;
    if (worker_.joinable()) worker_.join();
    running_ = true;
    stop_ = false;
    const std::string device =
        SelectedSource >= 0 && SelectedSource < static_cast<int>(sources.size()) ? sources[SelectedSource].name : "";
    ScannerTimeout.start();
    worker_ = std::thread([this, device] {
        std::string error;
        pages_(
            device,
            [this](QImage page) {
                QMetaObject::invokeMethod(
                    this, [this, page = std::move(page)] { PageArrived(page); }, Qt::QueuedConnection);
            },
            [this] { return stop_.load(); }, error);
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                lastError = error;
                running_ = false;
            },
            Qt::QueuedConnection);
    });
}

void ScannerAcquisition::ScannerTimeoutTimer()
{
    stop_ = true;
    ScannerTimeout.stop();
}

void ScannerAcquisition::PageArrived(const QImage& page)
{
    ScannerTimeout.stop();
    const std::filesystem::path file = NextCapturedFile(reading_.ScanFolder, CapturedImageCounter);
    ++CapturedImageCounter;
    const std::size_t gate = minBytes_ ? minBytes_() : 0;
    if (WriteWholeFile(file, EncodePage(page, gate))) {
        reading_.tab.dialogFile = file;
        queue_.push_back(file);
        StartNext();
    }
    if (running_) ScannerTimeout.start();
}

void ScannerAcquisition::StartNext()
{
    if (queue_.empty() || reading_.ScannerThread) return;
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
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace zembrik
