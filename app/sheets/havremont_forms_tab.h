#pragma once
// The maker's forms tab: the models downloaded with the masks, all printed
// in the 'D' frame, and the preview of the chosen one. UI thread only.

#include "sheets/forms_tab.h"

#include <QObject>
#include <QRect>

#include <filesystem>
#include <functional>
#include <vector>

class QComboBox;
class QPushButton;

namespace zembrik {

struct CurrentSelections;
struct ListRegistry;
struct MaskFormVectors;
class PdfOptForm;

struct HavremontFormsTabHost {
    QWidget* page = nullptr;
    SheetChoice* choice = nullptr; // the main window's
    std::filesystem::path havremontFormsFolder, logFolder;
    const MaskFormVectors* forms = nullptr; // the downloaded list
    std::function<QRect()> clientRect;
    // The pre-filled run: the one options dialog, the selections, the
    // records and their students, the stored shift.
    PdfOptForm* dialog = nullptr;
    const CurrentSelections* current = nullptr;
    const ListRegistry* lists = nullptr;
    std::function<std::vector<int>()> collectStudentIds;
    int* econoX = nullptr;
    int* econoY = nullptr;
    std::function<void(const QString&)> showStatus;
    std::function<RunMoment()> now;
};

class HavremontFormsTab : public QObject {
    Q_OBJECT
public:
    HavremontFormsTab(const HavremontFormsTabHost& host, QObject* parent = nullptr);

    void HavremontFormSelectChange();
    // The chosen model pre-filled for every student of the selection.
    void PDFHavremontFormBtnClick();

    QComboBox* HavremontFormSelect = nullptr;
    QPushButton* PDFHavremontFormBtn = nullptr;
    SheetPreview* HavremontFormImagePreview = nullptr;

    // Tests answer the dialog instead of a user: true for OK.
    std::function<bool(PdfOptForm&)> showDialog;
    const SheetRunResult& lastRun() const { return lastRun_; }

private:
    HavremontFormsTabHost host_;
    SheetRunResult lastRun_;
};

} // namespace zembrik
