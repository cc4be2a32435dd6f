#pragma once
// The PDF options dialog of the sheet runs: sheets per page, the session,
// economy mode and the stored shift. One instance lives as long as its
// owner, so the ticks of one run are there at the next.

#include "sheets/pdf_options.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace zembrik {

class PdfOptForm : public QDialog {
    Q_OBJECT
public:
    explicit PdfOptForm(QWidget* parent = nullptr);

    PdfOptState state() const;
    void setState(const PdfOptState& state);

    // The stored shift in hundredths of a millimetre, shown in millimetres.
    void FormShow(int xDelta, int yDelta);
    // Enter in a shift edit stores it: (x, y) in hundredths of a millimetre.
    std::function<void(int, int)> onShiftStored;

    QRadioButton* SinglePP = nullptr;
    QRadioButton* DoublePP = nullptr;
    QCheckBox* HighResCheck = nullptr;
    QSpinBox* CopyCount = nullptr;
    std::array<QRadioButton*, 6> Sessions{};
    QRadioButton* NotSessioned = nullptr;
    QCheckBox* EconoMode = nullptr;
    QLineEdit* XDeltaEdit = nullptr;
    QLineEdit* YDeltaEdit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DeltaEditChange(QLineEdit* edit);
};

} // namespace zembrik
