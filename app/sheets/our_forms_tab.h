#pragma once
// The our-forms tab: the generic templates downloaded from the service,
// the preview of the chosen one, the pre-filled PDF run on it and, in
// developer mode, the mask list that outlines on the template what a form
// mask keeps and the test-data pictures. UI thread only.

#include "sheets/forms_tab.h"
#include "sheets/sheet_run.h"
#include "sheets/test_data_run.h"

#include <QObject>
#include <QRect>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QPushButton;

namespace zembrik {

struct CurrentSelections;
struct GenericFormVectors;
struct ListRegistry;
class PdfOptForm;

struct OurFormsTabHost {
    QWidget* page = nullptr;
    SheetChoice* choice = nullptr; // the main window's
    std::filesystem::path ourFormsFolder;
    const GenericFormVectors* forms = nullptr; // the downloaded list
    const ListRegistry* lists = nullptr;       // the form masks
    std::function<QRect()> clientRect;
    bool developerMode = false;
    // The pre-filled run and the test pictures: the one options dialog, the
    // selections, the records and their students, the stored shift.
    std::filesystem::path logFolder;
    PdfOptForm* dialog = nullptr;
    const CurrentSelections* current = nullptr;
    std::function<std::vector<int>()> collectStudentIds;
    int* econoX = nullptr;
    int* econoY = nullptr;
    std::function<void(const QString&)> showStatus;
    std::function<RunMoment()> now;
    // The reader's size gate: smaller picture files count as junk.
    std::function<std::size_t()> minTestFileBytes;
};

class OurFormsTab : public QObject {
    Q_OBJECT
public:
    OurFormsTab(const OurFormsTabHost& host, QObject* parent = nullptr);

    void OurFormSelectChange();
    void OurMaskSelectChange();
    // The chosen template pre-filled for every student of the selection.
    void PDFOurFormBtnClick();
    // The same sheets answered as a pupil would, as JPEG pictures.
    void GenerateTestDataBtnClick();

    QComboBox* OurFormSelect = nullptr;
    QComboBox* OurMaskSelect = nullptr; // "--", then mask numbers
    QPushButton* PDFOurFormBtn = nullptr;
    QPushButton* GenerateTestDataBtn = nullptr; // developer mode only
    SheetPreview* OurFormImagePreview = nullptr;

    // Tests answer the dialog instead of a user: true for OK.
    std::function<bool(PdfOptForm&)> showDialog;
    const SheetRunResult& lastRun() const { return lastRun_; }
    const TestDataResult& lastTestData() const { return lastTestData_; }

private:
    // The template the select names (position 0 when its text is no
    // downloaded name) into the preview; false without a downloaded list.
    bool LoadNamedTemplate();
    // The options dialog preset for the chosen kind; false when no model is
    // chosen or the user cancels.
    bool AskRunOptions();
    // The picture the select names; without one, `missing` names what is
    // not there.
    std::optional<std::filesystem::path> ChosenPicture(std::u16string& missing) const;
    SheetContext CurrentContext(SheetContext context) const;
    void ShowMissing(const std::u16string& missing, std::u16string& message);
    OurFormsTabHost host_;
    SheetRunResult lastRun_;
    TestDataResult lastTestData_;
};

} // namespace zembrik
