#pragma once
// The scanner tab ("Tarayıcı"): the commands that choose which image files
// the scanner road reads, the result record, preview, the scanner-side
// adjustments and the page being read. The logic lives in ScannerReading and
// ScannerAdjustments; this draws their state.

#include "model/store_status.h"
#include "scanning/scanner_acquisition.h"
#include "scanning/scanner_adjustments.h"
#include "scanning/scanner_reading.h"

#include <QObject>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;
class QWidget;

namespace zembrik {

// The record button's boxes: no program opens the record (its path
// follows), and no record has been started yet.
inline constexpr UiTextRef kRecordNoProgramText{"NoForm", "ReadingNoticeTexts", 2};
inline constexpr UiTextRef kNoRecordYetText{"NoForm", "ReadingNoticeTexts", 3};
// "Reset" of the scanner settings: saved, with the size limit it set, or not saved.
inline constexpr UiTextRef kScannerSettingsResetText{"NoForm", "ScanDeviceTexts", 4, "d"};
inline constexpr UiTextRef kScannerSettingsNotSavedText{"NoForm", "ScanDeviceTexts", 5};

struct ScannerTabHost {
    QWidget* page = nullptr;
    ScannerReadingHost reading;
    ScannerAdjustmentHost adjustments;
    // Writes ScannerAdjustments.xml with the scan folder; true when written.
    std::function<bool(const AdjustmentInfo&, const std::filesystem::path& scanFolder)> saveSettings;
    std::filesystem::path scanFolder;
    // The scanners are listed when the tab first shows.
    bool scanners = false;
};

class ScannerTab : public QObject {
    Q_OBJECT
public:
    explicit ScannerTab(ScannerTabHost host, QObject* parent = nullptr);
    ~ScannerTab() override;

    ScannerReading& reading() { return *reading_; }
    ScannerAdjustments& adjustments() { return *adjustments_; }
    ScannerAcquisition& acquisition() { return *acquisition_; }

    // Commands with their dialogs.
    void StartBtnClick();
    void ManuelReadSuccessiveClick();
    void LoadScanBtnClick();
    void ChangeScanDirBtnClick();
    void StartTextRecordClick();
    void GetScannerTextBtnClick();

    void ApplyTexts();
    // Draws the road's state.
    void Render();

    QLabel *ScannerImage = nullptr, *ScannerDirLbl = nullptr, *PreviewModeLabel = nullptr, *ProgressLabel = nullptr,
           *LowestScannerBrightnessLabel = nullptr;
    QPlainTextEdit* ScannerResultsMemo = nullptr;
    QCheckBox *TestMode = nullptr, *PerspectiveVerification = nullptr;
    QPushButton *ClosePreviewBtn = nullptr, *ReadOnceWithCurrentSettingsBtn = nullptr, *StartBtn = nullptr,
                *ManuelReadSuccessive = nullptr, *LoadScanBtn = nullptr, *ChangeScanDirBtn = nullptr,
                *GetScannerTextBtn = nullptr, *SaveScannerAdjustBtn = nullptr, *ResetAdjScannerBtn = nullptr;
    QToolButton* StartTextRecord = nullptr;
    QSlider *MinimumScannerDelta = nullptr, *ScannerKValBar = nullptr;
    QComboBox* SelectScannerCombo = nullptr;
    QPushButton* StartScanningBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The memo lines shown since its last clear: a run's lines only grow,
    // and the new ones are appended rather than all set again.
    std::size_t shownLines_ = 0;
    int shownClears_ = -1;
    void Build();
    void ShowFolder();
    void ShowImage();

    ScannerTabHost host_;
    std::unique_ptr<ScannerReading> reading_;
    std::unique_ptr<ScannerAdjustments> adjustments_;
    std::unique_ptr<ScannerAcquisition> acquisition_;
    bool sourcesListed_ = false;
    std::filesystem::path shownImage_;
};

} // namespace zembrik
