#pragma once
// The Forms tab: the list of printable answer-sheet models, the preview of
// the chosen model's picture, and the button that makes the pre-filled
// sheets of the selected students as PDF files. UI thread only.

#include "sheets/blank_sheets.h"
#include "sheets/key_sheets.h"
#include "sheets/sheet_run.h"

#include <QObject>
#include <QWidget>

#include <filesystem>
#include <functional>

class QComboBox;
class QPushButton;

namespace zembrik {

struct CurrentSelections;
struct ListRegistry;
class PdfOptForm;

// Shows a picture whole, shrunk to fit when larger than the view.
class SheetPreview : public QWidget {
    Q_OBJECT
public:
    explicit SheetPreview(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

struct FormsTabHost {
    QWidget* page = nullptr;
    SheetChoice* choice = nullptr; // the main window's
    const CurrentSelections* current = nullptr;
    const ListRegistry* lists = nullptr;
    std::filesystem::path formsFolder, logFolder;
    // The stored shift (hundredths of a millimetre); the dialog writes back.
    int* econoX = nullptr;
    int* econoY = nullptr;
    std::function<void()> saveShift;
    // The students of the current school and class selection.
    std::function<std::vector<int>()> collectStudentIds;
    std::function<void(const QString&)> showStatus;
    // The clock of the file names.
    std::function<RunMoment()> now;
    // Brings the Exams tab to the front, where the exam of a key sheet is chosen.
    std::function<void()> showExamsTab;
};

class FormsTab : public QObject {
    Q_OBJECT
public:
    FormsTab(const FormsTabHost& host, QObject* parent = nullptr);

    void FormSelectChange();
    void PDFFormBtnClick();
    // Blank copies of the chosen model as one PDF.
    void BlankFormPDFBtnClick();
    // The answer-key sheet of the exam chosen on the Exams tab as a PDF.
    void KeyFormPDFBtnClick();
    // Does nothing: users print the opened PDF.
    void FormPrintBtnClick() {}
    void CreatePerspectiveMarksBtnClick();

    QComboBox* FormSelect = nullptr;
    QPushButton* PDFFormBtn = nullptr;
    QPushButton* FormPrintBtn = nullptr;
    QPushButton* PrintForAllBtn = nullptr;
    QPushButton* BlankFormPDFBtn = nullptr;
    QPushButton* KeyFormPDFBtn = nullptr;
    // Developer mode only: the four corner marks drawn on the chosen model's
    // picture, which then replaces the model's file.
    QPushButton* CreatePerspectiveMarksBtn = nullptr;
    SheetPreview* FormImagePreview = nullptr;
    PdfOptForm* PDFOptForm = nullptr;

    // Tests answer the dialog instead of a user: true for OK.
    std::function<bool(PdfOptForm&)> showDialog;
    const SheetRunResult& lastRun() const { return lastRun_; }
    const BlankSheetResult& lastBlankRun() const { return lastBlank_; }
    const KeySheetResult& lastKeyRun() const { return lastKey_; }
    bool lastMarksSaved() const { return lastMarksSaved_; }

private:
    void ShowStoredShift();
    bool ModelChosen(const SheetChoice& choice) const;

    FormsTabHost host_;
    SheetRunResult lastRun_;
    BlankSheetResult lastBlank_;
    KeySheetResult lastKey_;
    bool lastMarksSaved_ = false;
};

} // namespace zembrik
