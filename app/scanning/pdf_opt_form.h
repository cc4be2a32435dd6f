#pragma once
// "PDF Seçenekleri": how answer sheets are laid out when printed to PDF.
// The printing presets the controls, shows the dialog and reads them; the
// dialog itself keeps only the shift of the printed marks, in the scanner
// settings, stored by Enter in its edit.

#include "model/settings_records.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zembrik {

class PdfOptForm : public QDialog {
    Q_OBJECT
public:
    // `save` writes ScannerAdjustments.xml from `values`.
    PdfOptForm(AdjustmentInfo& values, std::function<void()> save, QWidget* parent = nullptr);

    void ApplyTexts();

    void FormShow();
    void XDeltaEditChange();
    void YDeltaEditChange();
    // Enter stores the edit's shift.
    void XDeltaEditEnter();
    void YDeltaEditEnter();

    QRadioButton *SinglePP = nullptr, *DoublePP = nullptr, *NotSessioned = nullptr;
    QRadioButton* Sessions[6] = {};
    QCheckBox *HighResCheck = nullptr, *EconoMode = nullptr;
    QSpinBox* CopyCount = nullptr;
    QLineEdit *XDeltaEdit = nullptr, *YDeltaEdit = nullptr;
    QPushButton *OKButton = nullptr, *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditChange(QLineEdit* edit);
    void EditEnter(QLineEdit* edit, int AdjustmentInfo::*field);

    AdjustmentInfo& values_;
    std::function<void()> save_;
};

} // namespace zembrik
