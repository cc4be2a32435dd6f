#pragma once
// Two small windows of the reading tabs: the camera reading counters and
// the choice of the sections being read.

#include "model/read_sections.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zembrik {

struct Exam;

class CountersForm : public QDialog {
    Q_OBJECT
public:
    explicit CountersForm(QWidget* parent = nullptr);
    // Writes every value label, in the order of the rows.
    void ShowCounters(int threadIntervals, int goodReads, double averageThreadTime, double averageReadTime);
    void ApplyTexts();
    QLabel *MeanValue = nullptr, *StdDevValue = nullptr, *PlotCnt = nullptr, *ThreadCreateCount = nullptr,
           *ReadCount = nullptr, *AverageThreadTime = nullptr, *AverageReadTime = nullptr, *ThresholdValue = nullptr;
    QPushButton* OKButton = nullptr;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

class ScanBySectsForm : public QDialog {
    Q_OBJECT
public:
    // Lists the sections of `exam`, showing `shown` when it was made for it.
    ScanBySectsForm(QWidget* parent, const Exam* exam, const ReadSections& shown = {});
    std::array<QCheckBox*, 6> SectChk{};
    QRadioButton *SectsRadio = nullptr, *AllSectsRadio = nullptr;
    QPushButton *OKButton = nullptr, *CancelButton = nullptr;
    void SectsRadioClick();
    void AllSectsRadioClick();
    // The sections the dialog chooses: none ("Tümü") reads them all.
    ReadSections Chosen() const;

private:
    void ClearBoxes();
    // "Tamam" takes "Bölümler" only with a section ticked.
    void UpdateOkButton();
    const Exam* exam_ = nullptr;
    int sectionCount_ = 0;
};

} // namespace zembrik
