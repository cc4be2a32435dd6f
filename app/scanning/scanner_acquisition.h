#pragma once
// Pages from a document scanner into the scanner road: each page is cut
// and reduced, saved as the next free "Captured%04d.jpg" of the scan folder
// and evaluated; pages that arrive during an evaluation wait their turn.
// The acquisition runs on a worker and closes 15 seconds after the last
// page.

#include "model/store_status.h"
#include "platform/sane_scanner.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zembrik {

class ScannerReading;

// What the tab says when "Start" brings no page: no scanner at all, a
// scanner that failed (its name and SANE's reason), an empty feeder (its
// name); and a page that could not be saved (the file and the reason).
inline constexpr UiTextRef kNoScannerFoundText{"NoForm", "ScanDeviceTexts", 0};
inline constexpr UiTextRef kScannerFailedText{"NoForm", "ScanDeviceTexts", 1, "ss"};
inline constexpr UiTextRef kScannerGaveNoPageText{"NoForm", "ScanDeviceTexts", 2, "s"};
inline constexpr UiTextRef kPageNotSavedText{"NoForm", "ScanDeviceTexts", 3, "ss"};

// The page cut to at most 800 x 1092 and halved, or cut to 400 x 546 for a
// page at most 500 pixels wide.
QImage ReducePage(const QImage& page);
// The cut page before the halving.
QImage CutPage(const QImage& page);

// The first "Captured%04d.jpg" from `counter` on that is not in `folder`;
// `counter` moves past it.
std::filesystem::path NextCapturedFile(const std::filesystem::path& folder, int& counter);

// The page as JPEG: the reduced page when its file reaches `minBytes` (the
// job's file-size gate), else the cut page, at rising quality, so the job
// does not refuse it for its size.
std::string EncodePage(const QImage& page, std::size_t minBytes);

class ScannerAcquisition : public QObject {
    Q_OBJECT
public:
    // `pages` reads a device's pages on the worker; null: SANE.
    using PageSource = std::function<int(const std::string& device, const std::function<void(QImage)>& page,
                                         const std::function<bool()>& stop, std::string& error)>;
    ScannerAcquisition(ScannerReading& reading, std::function<std::size_t()> minBytes, QObject* parent = nullptr,
                       PageSource pages = {});
    ~ScannerAcquisition() override;

    // "--" and then the devices.
    std::vector<SaneDevice> sources;
    int SelectedSource = -1;
    int CapturedImageCounter = 0;
    QTimer ScannerTimeout;
    std::string lastError;

    void FillSources();
    void SelectScannerComboChange(int item);
    void StartScanningBtnClick();
    void ScannerTimeoutTimer();
    bool running() const { return running_; }
    // Pages saved and not yet started.
    std::size_t waiting() const { return queue_.size(); }
    // Tests: until the acquisition and every page's evaluation are done.
    bool waitUntilDone(int milliseconds);

    // A page on the UI thread.
    void PageArrived(const QImage& page);

private:
    void StartNext();
    // The acquisition ended: a failure or a run without a page is said on the tab.
    void Ended(const std::string& device, int pages, const std::string& error);

    ScannerReading& reading_;
    std::function<std::size_t()> minBytes_;
    PageSource pages_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    std::deque<std::filesystem::path> queue_;
    // Why the acquisition brought no or too few pages, said once its pages are read.
    std::u16string endNote_;
};

} // namespace zembrik
