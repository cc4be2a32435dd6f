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
inline constexpr SheetRect kMyFormMarkFrame{82, 310, 2317, 2900};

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
};

class MyFormsTab : public QObject {
    Q_OBJECT
public:
    MyFormsTab(const MyFormsTabHost& host, QObject* parent = nullptr);

    void MyFormSelectChange();
    void MyFormPDFBtnClick();

    QComboBox* MyFormSelect = nullptr;
    QPushButton* MyFormPDFBtn = nullptr;
    SheetPreview* MyFormImagePreview = nullptr;

    // Tests answer the dialog instead of a user: true for OK.
    std::function<bool(PdfOptForm&)> showDialog;
    const BlankSheetResult& lastBlankRun() const { return lastBlank_; }

private:
    MyFormsTabHost host_;
    BlankSheetResult lastBlank_;
};

} // namespace zembrik
