/*
 * Drives a page on which one of ten ready-made sheet pictures is picked and printed, either blank
 * or filled for students. Picking a row writes the model into the host's shared choice; the two
 * print buttons look the model up again from the combo box and use both. Each button lays presets
 * over the options dialog, shows it and, once it is accepted, builds the inputs of its run and
 * keeps the result in lastBlank_ or lastRun_. The key-sheet button only calls back into the host.
 */
#include "sheets/my_forms_tab.h"

#include "sheets/pdf_opt_form.h"
#include "sheets/sheet_gates.h"
#include "sheets/sheet_run_guard.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "platform/whole_picture.h"

#include "model/current_selections.h"
#include "model/ui_text_tables.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zembrik {

// Each row is the text id of the combo entry, the picture file and the mask. The mask serves
// twice: as SheetLayoutNo and to select the change lists of a filled run.
const std::vector<MyFormModel>& MyFormModels()
{
    static const std::vector<MyFormModel> models = {
        {1, "9-12_6_1_A4P_120_300dpi.jpg", 18},         {2, "4-8_6_1_A4P_AZ_300dpi.jpg", 22},
        {3, "4-8_6_1_A4P_BIS_300dpi.jpg", 20},          {4, "4-8_6_1_A4P_IDE_300dpi.jpg", 21},
        {5, "9-12_6_1_A4P_Valilik_300dpi.jpg", 19},     {6, "4-8_6_1_A4P_MORVAL40_300dpi.jpg", 16},
        {7, "4-8_6_1_A4P_MORVAL50_300dpi.jpg", 17},     {8, "9-12_6_1_A4P_Domarek_ANKET_300dpi.jpg", 13},
        {9, "9-12_6_1_A4P_Domarek_OBM_300dpi.jpg", 14}, {10, "9-12_6_1_A4P_Domarek_TBM_300dpi.jpg", 15},
    };
    return models;
}

// Looks up by text id, not by row position, so callers pass the combo index through
// GetTextIdAtPosition first.
const MyFormModel* FindMyFormModel(int entry)
{
    for (const MyFormModel& m : MyFormModels())
        if (m.entry == entry) return &m;
    return nullptr;
}

// Fills only what follows from the model. The caller still has to add the dialog's options, the
// current selections and the gates, and to set the page again, because one sheet a page is assumed
// here.
SheetRunInputs MyFormRunInputs(const SheetChoice& choice, const MyFormModel& model,
                               const std::filesystem::path& myFormsFolder)
{
    SheetRunInputs in;
    SheetContext& c = in.context;
    c.SheetFormType = choice.SheetFormType;
    c.SheetLayoutNo = model.mask;
    c.frame = kMyFormMarkFrame;
    c.fonts = FontSizesFor(choice.SheetFormType);
    c.key = returnAnswerKeyViaKeyNo(choice.SheetFormType);
    // The pictures of either resolution are the 300-dpi ones: drawn at full scale.
    c.SheetScale = 1.0;
    in.picture = myFormsFolder / model.picture;
    in.page = MyFormPageFor(choice.SheetFormType, false);
    return in;
}

// doublePP is tested before the code, so 'D' with two a page gets {210, 297} and with one {297,
// 210}, both without margins. Only the remaining codes get margins.
SheetPageFormat MyFormPageFor(int code, bool doublePP)
{
    if (doublePP || code == '@') return {210, 297, 0, 0, 0, 0};
    if (code == 'D') return {297, 210, 0, 0, 0, 0};
    return {297, 210, 5, 10, 5, 5};
}

// Keeps 120 pixels of height free and a width to height of 10 to 13. A client of 1000 by 900 gives
// h 780, w 600 and a left edge of 500 - 300 = 200.
QRect PlaceSheetPreview(const QRect& client)
{
    const int h = client.height() - 120;
    const int w = static_cast<int>(h * 10.0 / 13.0);
    return {client.width() / 2 - w / 2, client.top() + 5, w, h};
}

// The widgets hang under host_.page, so Qt deletes them with the page, not with this object. The
// connections name this object as context and end when it is destroyed.
MyFormsTab::MyFormsTab(const MyFormsTabHost& host, QObject* parent) : QObject(parent), host_(host)
{
    QWidget* page = host_.page;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QWidget(page);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    MyFormSelect = new QComboBox(bar);
    MyFormSelect->setObjectName(QStringLiteral("MyFormSelect"));
    // Together with the adjust policy below, this sizes the box for 40 characters rather than for
    // its longest entry, so a long name does not stretch the bar.
    MyFormSelect->setMinimumContentsLength(40);
    MyFormSelect->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(MyFormSelect);
    MyFormPDFBtn = new QPushButton(QStringLiteral("Formu PDF çıktısı olarak al."), bar);
    MyFormPDFBtn->setObjectName(QStringLiteral("MyFormPDFBtn"));
    row->addWidget(MyFormPDFBtn);
    PDFMyFormBtn = new QPushButton(QStringLiteral("Tüm öğrenciler için PDF çıktısı al."), bar);
    PDFMyFormBtn->setObjectName(QStringLiteral("PDFMyFormBtn"));
    row->addWidget(PDFMyFormBtn);
    SpeedButton5 = new QPushButton(QStringLiteral("Cevap anahtarı formları"), bar);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setToolTip(QStringLiteral("Tüm sınavlar için PDF çıktısı al."));
    row->addWidget(SpeedButton5);
    row->addStretch();
    layout->addWidget(bar);
    MyFormImagePreview = new SheetPreview(page);
    MyFormImagePreview->setObjectName(QStringLiteral("MyFormImagePreview"));
    // The stretch of 1 hands the preview the height the button bar leaves over.
    layout->addWidget(MyFormImagePreview, 1);
    QWidget::setTabOrder(MyFormSelect, MyFormPDFBtn);
    QWidget::setTabOrder(MyFormPDFBtn, PDFMyFormBtn);
    QWidget::setTabOrder(PDFMyFormBtn, SpeedButton5);
    // currentIndexChanged also fires when code changes the index, so host_.choice must be valid
    // before the box is filled.
    connect(MyFormSelect, &QComboBox::currentIndexChanged, this, [this] { MyFormSelectChange(); });
    connect(MyFormPDFBtn, &QPushButton::clicked, this, [this] { MyFormPDFBtnClick(); });
    connect(PDFMyFormBtn, &QPushButton::clicked, this, [this] { PDFMyFormBtnClick(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] {
        if (host_.keySheets) host_.keySheets();
    });
}

// Row 0 and an empty selection (-1) both mean no model. Otherwise type, frame and layout number
// are set together, since the print runs read them as one set.
void MyFormsTab::MyFormSelectChange()
{
    SheetChoice& choice = *host_.choice;
    const int i = MyFormSelect->currentIndex();
    if (i < 1) {
        choice.SheetFormType = kNoSheetModel;
        MyFormImagePreview->setImage(QImage(toQString((host_.myFormsFolder / "Empty.bmp").u16string())));
        return;
    }
    // An entry beyond the ten models counts as none.
    const MyFormModel* model = FindMyFormModel(GetTextIdAtPosition("mainWin", "MyFormSelect", i));
    if (!model) {
        choice.SheetFormType = kNoSheetModel;
        return;
    }
    // All ten models share this type; the layout number is what tells them apart later.
    choice.SheetFormType = 'D';
    MyFormImagePreview->setImage(QImage(toQString((host_.myFormsFolder / model->picture).u16string())));
    choice.MyFormMarkFrame = kMyFormMarkFrame;
    choice.SheetLayoutNo = model->mask;
    if (host_.clientRect) {
        // In a layout the preview keeps its place; the rule gives its size.
        const QRect place = PlaceSheetPreview(host_.clientRect());
        MyFormImagePreview->setMaximumSize(place.size());
    }
}

// Prints empty copies of the picture. The last result is cleared first, so a refused or cancelled
// run leaves an empty one instead of that of an earlier print.
void MyFormsTab::MyFormPDFBtnClick()
{
    RunGuard guard(host_.showStatus);
    lastBlank_ = {};
    const int i = MyFormSelect->currentIndex();
    // Another tab's model is no picture of this tab's to print.
    const MyFormModel* model = i < 1 ? nullptr : FindMyFormModel(GetTextIdAtPosition("mainWin", "MyFormSelect", i));
    if (!FormChosenOrSaid(model != nullptr, host_.page)) return;
    const SheetChoice& choice = *host_.choice;
    // The choice belongs to the host and can hold no model while the combo box still shows one, so
    // it is tested on its own.
    if (choice.SheetFormType == kNoSheetModel || !host_.dialog) return;
    PdfOptState state = host_.dialog->state();
    // Presets go over the dialog's present state, which is written back before FormShow; options
    // they leave alone keep their last values.
    ApplyBlankPresets(state, SheetTab::MyForms, choice.SheetFormType);
    host_.dialog->setState(state);
    host_.dialog->FormShow(host_.econoX ? *host_.econoX : 0, host_.econoY ? *host_.econoY : 0);
    // When showDialog is set it takes the place of the modal exec, and its false counts as a
    // cancel.
    const bool ok = showDialog ? showDialog(*host_.dialog) : host_.dialog->exec() == QDialog::Accepted;
    if (!ok) return;
    guard.Busy();

    BlankSheetInputs in;
    in.tab = SheetTab::MyForms;
    in.code = choice.SheetFormType;
    in.options = host_.dialog->state();
    in.copies = in.options.copies;
    in.picturePath = host_.myFormsFolder / model->picture;
    // A cut or damaged picture is refused by the run, never printed in part.
    if (const auto whole = ReadWholePicture(in.picturePath)) in.picture = whole->image;
    MyFormImagePreview->setImage(in.picture);
    in.logFolder = host_.logFolder;
    in.moment = host_.now ? host_.now() : Now();
    in.opener = &AppFileOpener();
    in.dialogs = &AppDialogs();
    in.parent = host_.page;
    lastBlank_ = WriteBlankSheetPdf(in);
}

// Fills the picture for the students of the current selection. Besides what the blank print needs,
// it requires host_.current, and it returns without a message when that is null.
void MyFormsTab::PDFMyFormBtnClick()
{
    RunGuard guard(host_.showStatus);
    lastRun_ = {};
    const int i = MyFormSelect->currentIndex();
    // Another tab's model is no picture of this tab's to fill.
    const MyFormModel* model = i < 1 ? nullptr : FindMyFormModel(GetTextIdAtPosition("mainWin", "MyFormSelect", i));
    if (!FormChosenOrSaid(model != nullptr, host_.page)) return;
    const SheetChoice& choice = *host_.choice;
    if (choice.SheetFormType == kNoSheetModel || !host_.dialog || !host_.current) return;
    const CurrentSelections& current = *host_.current;
    // CurrentMyExam goes before CurrentExam, but only for the presets; the run itself gets both.
    const Exam* runExam = current.CurrentMyExam ? current.CurrentMyExam : current.CurrentExam;
    PdfOptState state = host_.dialog->state();
    ApplyPdfPresets(state, choice.SheetFormType, runExam);
    host_.dialog->setState(state);
    host_.dialog->FormShow(host_.econoX ? *host_.econoX : 0, host_.econoY ? *host_.econoY : 0);
    const bool ok = showDialog ? showDialog(*host_.dialog) : host_.dialog->exec() == QDialog::Accepted;
    if (!ok) return;
    guard.Busy();

    SheetRunInputs in = MyFormRunInputs(choice, *model, host_.myFormsFolder);
    SheetContext& c = in.context;
    // Read again after the dialog was accepted, so the run uses the user's edits and not the
    // presets.
    c.options = ReadPdfOptions(host_.dialog->state());
    // Replaces the page set by MyFormRunInputs, now that doublePP is known.
    in.page = MyFormPageFor(c.SheetFormType, c.options.doublePP);
    c.CurrentSchool = current.CurrentSchool;
    c.CurrentExam = current.CurrentExam;
    c.CurrentExamInstance = current.CurrentInstance;
    c.CurrentMyExam = current.CurrentMyExam;
    c.CurrentMyExamInstance = current.CurrentMyInstance;
    // Declared outside the if because the context keeps a bare pointer to it, which must stay
    // valid until RunSheetBatches returns.
    std::optional<ChangeListGates> gates;
    if (host_.lists) {
        gates.emplace(*host_.lists, model->mask);
        c.gates = &*gates;
    }
    ApplyRunHost(in, host_);
    lastRun_ = RunSheetBatches(in);
    guard.Leave(toQString(lastRun_.status));
    // A run that drew no sheet leaves the preview as it was.
    if (!lastRun_.lastSheet.isNull()) MyFormImagePreview->setImage(lastRun_.lastSheet);
}

} // namespace zembrik
