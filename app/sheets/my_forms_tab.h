#pragma once
// The my-forms tab: ten built-in models, all printed on our school sheet
// in the 'D' frame, each with the mask number its codes carry; the preview
// of the chosen one and its blank PDF. UI thread only.

#include "sheets/blank_sheets.h"
#include "sheets/forms_tab.h"

#include <QObject>
#include <QRect>

#include <filesystem>
#include <functional>
#include <vector>

class QComboBox;
class QPushButton;

namespace zembrik {

struct MyFormModel {
    int entry = 0; // of the list's text table, 1 to 10
    const char* picture = "";
    int mask = 0;
};
const std::vector<MyFormModel>& MyFormModels();
// Null outside 1 to 10.
const MyFormModel* FindMyFormModel(int entry);
inline constexpr SheetRect kMyFormMarkFrame{82, 338, 2317, 2898};

// The page of a my-forms run: the turned sheet on a landscape page, every
// other two to a landscape page, the 'D' sheet alone on an upright page
// without margins, any other alone on an upright page inside margins.
SheetPageFormat MyFormPageFor(int code, bool doublePP);

// What a my-forms run takes from the tab's choice: the school sheet's code
// and steps, the model's mask number and frame and its change lists' gates.
SheetRunInputs MyFormRunInputs(const SheetChoice& choice, const MyFormModel& model,
                               const std::filesystem::path& myFormsFolder);

// Where a tab's preview goes in the window's client area: as high as the
// area less 120, 10/13 as wide, centred, 5 below the top.
QRect PlaceSheetPreview(const QRect& client);

struct MyFormsTabHost {
    QWidget* page = nullptr;
    SheetChoice* choice = nullptr; // the main window's
    std::filesystem::path myFormsFolder, logFolder;
    PdfOptForm* dialog = nullptr; // the one options dialog
    std::function<void(const QString&)> showStatus;
    std::function<RunMoment()> now;
    // The window's client area, for the preview's place.
    std::function<QRect()> clientRect;
    // The pre-filled run: the selections, the records and their students.
    const CurrentSelections* current = nullptr;
    const ListRegistry* lists = nullptr;
    std::function<std::vector<int>()> collectStudentIds;
    int* econoX = nullptr;
    int* econoY = nullptr;
    // The answer-key sheets of all exams, on the forms tab's model.
    std::function<void()> keySheets;
};

class MyFormsTab : public QObject {
    Q_OBJECT
public:
    MyFormsTab(const MyFormsTabHost& host, QObject* parent = nullptr);

    void MyFormSelectChange();
    void MyFormPDFBtnClick();
    // The chosen model pre-filled for every student of the selection.
    void PDFMyFormBtnClick();

    QComboBox* MyFormSelect = nullptr;
    QPushButton* MyFormPDFBtn = nullptr;
    QPushButton* PDFMyFormBtn = nullptr;
    QPushButton* SpeedButton5 = nullptr; // the answer-key sheets
    SheetPreview* MyFormImagePreview = nullptr;

    // Tests answer the dialog instead of a user: true for OK.
    std::function<bool(PdfOptForm&)> showDialog;
    const BlankSheetResult& lastBlankRun() const { return lastBlank_; }
    const SheetRunResult& lastRun() const { return lastRun_; }

private:
    MyFormsTabHost host_;
    BlankSheetResult lastBlank_;
    SheetRunResult lastRun_;
};

} // namespace zembrik
