#pragma once
// The report options dialog: tree depths, what report cards show and how
// ranks are counted. OK applies the choices to this run, Save also writes
// Adjustments.xml; the dialog keeps no state of its own.

#include "report_model/report_options.h"

#include <QDialog>

#include <filesystem>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zembrik {

struct ReportOptHost {
    AdjustmentInfo* adjustments = nullptr;
    std::filesystem::path dbFolder;
    int userType = 0;
    // Evaluates the current instance again (the rank method changed).
    std::function<void()> reevaluateCurrentInstance;
    // Marks the report on screen to be built again.
    std::function<void()> rebuildReport;
    // Shows a failed save, with its path.
    std::function<void(const QString&)> showStatus;
};

class ReportOptForm : public QDialog {
    Q_OBJECT
public:
    explicit ReportOptForm(ReportOptHost host, QWidget* parent = nullptr);

    // What the controls show now.
    ReportOptionValues controls() const;
    void setControls(const ReportOptionValues& c);

    QPushButton *OKButton = nullptr, *SaveBtn = nullptr, *CancelButton = nullptr;
    QComboBox *SubsectTreeLevelStudents = nullptr, *TopicTreeLevelStudents = nullptr, *SubsectTreeLevelOthers = nullptr,
              *TopicTreeLevelOthers = nullptr;
    QRadioButton *SubsectionsYes = nullptr, *SubsectionsNo = nullptr, *SubjectAnalysisYes = nullptr,
                 *SubjectAnalysisNo = nullptr, *OrderYes = nullptr, *OrderNo = nullptr, *ClassSchoolYes = nullptr,
                 *ClassSchoolNo = nullptr, *GraphicsYes = nullptr, *GraphicsStOnly = nullptr, *GraphicsNo = nullptr,
                 *OrderCalcStudent = nullptr, *OrderCalcScores = nullptr, *NetpercentYes = nullptr,
                 *NetpercentNo = nullptr;

public slots:
    void FormShow();
    void OKButtonClick();
    void SaveBtnClick();
    void CancelButtonClick();
    void ControlChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ReportOptHost host_;
};

} // namespace zembrik
