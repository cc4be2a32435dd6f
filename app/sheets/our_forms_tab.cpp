/*
 * Builds the tab's two selects, two buttons and preview on the host's page and takes a chosen
 * template from the select through to a run. Choosing a template writes its code, orientation,
 * mark frame and layout number into the SheetChoice shared with the host, and both runs read them
 * from there. A run asks the options dialog first, then finds the picture file, builds its inputs
 * from choice, picture and options, and keeps the result for the accessors. Row 0 of each select
 * is a placeholder, so an index below 1 means nothing is chosen.
 */
#include "sheets/our_forms_tab.h"

#include "sheets/downloaded_forms.h"
#include "sheets/generic_template_sheet.h"
#include "sheets/my_forms_tab.h"
#include "sheets/pdf_opt_form.h"
#include "sheets/sheet_run_guard.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"

#include "model/current_selections.h"
#include "model/message_texts.h"
#include "model/template_stores.h"
#include "model/ui_text_tables.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <random>

namespace zembrik {

// The page owns the widgets through Qt parenting, so the public pointers are good only while the
// page lives.
OurFormsTab::OurFormsTab(const OurFormsTabHost& host, QObject* parent) : QObject(parent), host_(host)
{
    QWidget* page = host_.page;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QWidget(page);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    OurFormSelect = new QComboBox(bar);
    OurFormSelect->setObjectName(QStringLiteral("OurFormSelect"));
    OurFormSelect->setMinimumContentsLength(40);
    OurFormSelect->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    OurFormSelect->addItem(QStringLiteral("---"));
    row->addWidget(OurFormSelect);
    OurMaskSelect = new QComboBox(bar);
    OurMaskSelect->setObjectName(QStringLiteral("OurMaskSelect"));
    OurMaskSelect->setMinimumContentsLength(6);
    OurMaskSelect->addItem(QStringLiteral("--"));
    // The mask list is built outside developer mode too and merely hidden, so the tab order and
    // the handlers can use it without a null test.
    OurMaskSelect->setVisible(host_.developerMode);
    row->addWidget(OurMaskSelect);
    const QString allStudents = QStringLiteral("Tüm öğrenciler için PDF çıktısı al.");
    PDFOurFormBtn = new QPushButton(allStudents, bar);
    PDFOurFormBtn->setObjectName(QStringLiteral("PDFOurFormBtn"));
    PDFOurFormBtn->setToolTip(allStudents);
    row->addWidget(PDFOurFormBtn);
    GenerateTestDataBtn = new QPushButton(QStringLiteral("Test verisi üret"), bar);
    GenerateTestDataBtn->setObjectName(QStringLiteral("GenerateTestDataBtn"));
    GenerateTestDataBtn->setToolTip(allStudents);
    GenerateTestDataBtn->setVisible(host_.developerMode);
    row->addWidget(GenerateTestDataBtn);
    row->addStretch();
    layout->addWidget(bar);
    OurFormImagePreview = new SheetPreview(page);
    OurFormImagePreview->setObjectName(QStringLiteral("OurFormImagePreview"));
    layout->addWidget(OurFormImagePreview, 1);
    QWidget::setTabOrder(OurFormSelect, OurMaskSelect);
    QWidget::setTabOrder(OurMaskSelect, PDFOurFormBtn);
    QWidget::setTabOrder(PDFOurFormBtn, GenerateTestDataBtn);
    // Connected last: adding the first row moves a combo box from index -1 to 0 and emits the
    // signal, which would otherwise run a handler before the preview exists.
    connect(OurFormSelect, &QComboBox::currentIndexChanged, this, [this] { OurFormSelectChange(); });
    connect(OurMaskSelect, &QComboBox::currentIndexChanged, this, [this] { OurMaskSelectChange(); });
    connect(PDFOurFormBtn, &QPushButton::clicked, this, [this] { PDFOurFormBtnClick(); });
    connect(GenerateTestDataBtn, &QPushButton::clicked, this, [this] { GenerateTestDataBtnClick(); });
}

// Looks the template up by the text shown, not by the row, so the select's order need not match
// the list's. The position found indexes the names, file names and ids alike, so those vectors
// must stay parallel. True means that there is a list, not that a picture was loaded: a rejected
// path or unreadable file puts a null image in the preview and still returns true.
bool OurFormsTab::LoadNamedTemplate()
{
    if (host_.forms == nullptr || host_.forms->size() == 0) return false;
    const GenericFormVectors& forms = *host_.forms;
    const std::size_t j = FormPositionOf(forms.GenericFormNames, OurFormSelect->currentText().toStdU16String());
    // A name that is no plain file of the folder shows no picture.
    const auto path = DownloadedPicturePath(host_.ourFormsFolder, forms.GenericFormFileNames[j]);
    OurFormImagePreview->setImage(path ? QImage(toQString(path->u16string())) : QImage());
    return true;
}

// Turns the selected row into the shared choice. The picture must be in the preview before the
// rest, because orientation and mark frame are taken from the loaded image and not from the list.
void OurFormsTab::OurFormSelectChange()
{
    SheetChoice& choice = *host_.choice;
    const int i = OurFormSelect->currentIndex();
    // The index is tested first, so the placeholder row never reaches the lookup. Either failure
    // clears the model code in the shared choice, and the mask outlines and both runs stop on that
    // code.
    if (i < 1 || !LoadNamedTemplate()) {
        choice.SheetFormType = kNoSheetModel;
        OurFormImagePreview->setImage(QImage(toQString((host_.ourFormsFolder / "Empty.bmp").u16string())));
        return;
    }
    const GenericFormVectors& forms = *host_.forms;
    const std::size_t j = FormPositionOf(forms.GenericFormNames, OurFormSelect->currentText().toStdU16String());
    choice.SheetFormType = 'F';
    const bool landscape = IsLandscapePicture(OurFormImagePreview->image());
    choice.OurFormLandscape = landscape ? 1 : 0;
    choice.OurFormMarkFrame = OurFormMarkFrameFor(landscape);
    choice.SheetLayoutNo = forms.GenericFormTemplateIds[j];
    // The same template id goes to the choice and to the key switch, so the layout number and the
    // generic key stay on one template.
    switchTheGenericKey(forms.GenericFormTemplateIds[j], 0);
    // Only the size is taken from the placement; the position stays with the page's layout.
    if (host_.clientRect) OurFormImagePreview->setMaximumSize(PlaceSheetPreview(host_.clientRect()).size());
}

// Going back to the placeholder row still reloads the picture, because the load comes first in the
// condition below, and so removes the old outlines. With no model chosen the preview is left as it
// is.
void OurFormsTab::OurMaskSelectChange()
{
    const SheetChoice& choice = *host_.choice;
    bool number = false;
    // The placeholder leaves `number` false and gives 0; a text that is no number does the same
    // through toInt. Either way nothing is outlined.
    const int m = OurMaskSelect->currentIndex() < 1 ? 0 : OurMaskSelect->currentText().toInt(&number);
    if (choice.SheetFormType == kNoSheetModel) return;
    // The layout of the model chosen last, on whichever tab.
    const answer_key* key = returnAnswerKeyViaKeyNo(choice.SheetFormType);
    // A fresh picture wipes the outlines drawn before.
    if (!LoadNamedTemplate() || m <= 0 || !number || host_.lists == nullptr) return;
    // The outlines go on a local image that then replaces the preview's, with the picture's own
    // height passed along for placing them.
    QImage picture = OurFormImagePreview->image();
    DrawMaskOutlines(picture, MaskOutlines(*host_.lists, key, m, choice.OurFormMarkFrame, choice.OurFormLandscape == 1,
                                           picture.height()));
    OurFormImagePreview->setImage(picture);
}

// The dialog's state is read, changed by the presets and put back, so ticks of the last run that
// the presets leave alone are kept. After a true result host_.dialog and host_.current are known
// to be set, which both button handlers rely on.
bool OurFormsTab::AskRunOptions()
{
    // Another tab's model is no template of this tab's to fill.
    if (!FormChosenOrSaid(OurFormSelect->currentIndex() >= 1 && host_.forms && host_.forms->size() > 0, host_.page))
        return false;
    // A model chosen on another tab since this tab's template: the run prints the template its
    // select shows, with that template's layout, not the other model's.
    if (OurFormSelect->currentIndex() >= 1 && host_.choice->SheetFormType != kGenericFormType) OurFormSelectChange();
    const SheetChoice& choice = *host_.choice;
    if (choice.SheetFormType == kNoSheetModel || !host_.dialog || !host_.current) return false;
    const CurrentSelections& current = *host_.current;
    // The user's own exam goes first; the presets take a null exam when neither is selected.
    const Exam* runExam = current.CurrentMyExam ? current.CurrentMyExam : current.CurrentExam;
    PdfOptState state = host_.dialog->state();
    ApplyGenericTemplatePresets(state, choice.SheetFormType, runExam);
    host_.dialog->setState(state);
    // The shift is shown apart from the state, since PdfOptState does not carry it. A host without
    // shift pointers shows 0.
    host_.dialog->FormShow(host_.econoX ? *host_.econoX : 0, host_.econoY ? *host_.econoY : 0);
    return showDialog ? showDialog(*host_.dialog) : host_.dialog->exec() == QDialog::Accepted;
}

std::optional<std::filesystem::path> OurFormsTab::ChosenPicture(std::u16string& missing) const
{
    // None chosen here (the code came from another tab) or no downloaded
    // list: the first template's picture would be a silent guess.
    missing = (host_.ourFormsFolder / "OurFormSelect").u16string();
    if (OurFormSelect->currentIndex() < 1 || !host_.forms || host_.forms->size() == 0) return std::nullopt;
    const GenericFormVectors& forms = *host_.forms;
    const std::size_t j = FormPositionOf(forms.GenericFormNames, OurFormSelect->currentText().toStdU16String());
    missing = forms.GenericFormFileNames[j];
    return DownloadedPicturePath(host_.ourFormsFolder, forms.GenericFormFileNames[j]);
}

// Works on its own copy: the five selection fields are replaced and whatever else the input
// builder set passes through. Call it only after AskRunOptions() has returned true, as
// host_.current is not tested here.
SheetContext OurFormsTab::CurrentContext(SheetContext c) const
{
    const CurrentSelections& current = *host_.current;
    c.CurrentSchool = current.CurrentSchool;
    c.CurrentExam = current.CurrentExam;
    c.CurrentExamInstance = current.CurrentInstance;
    c.CurrentMyExam = current.CurrentMyExam;
    c.CurrentMyExamInstance = current.CurrentMyInstance;
    return c;
}

// `message` is the field of the run's result, so lastRun() or lastTestData() holds the same text
// the user was shown.
void OurFormsTab::ShowMissing(const std::u16string& missing, std::u16string& message)
{
    message = GetText(kSheetNoPictureText) + u" " + missing;
    AppDialogs().showError(host_.page, toQString(message), toQString(GetText(kWarningCaptionText)));
}

// The last result is cleared only once the options are accepted, so a cancelled dialog leaves
// lastRun() as it was. A missing picture ends the run with just its message set.
void OurFormsTab::PDFOurFormBtnClick()
{
    RunGuard guard(host_.showStatus);
    if (!AskRunOptions()) return;
    guard.Busy();
    lastRun_ = {};
    std::u16string missing;
    const auto picture = ChosenPicture(missing);
    if (!picture) {
        ShowMissing(missing, lastRun_.message);
        return;
    }

    SheetRunInputs in = GenericTemplateRunInputs(*host_.choice, *picture, ReadPdfOptions(host_.dialog->state()));
    in.context = CurrentContext(in.context);
    ApplyRunHost(in, host_);
    lastRun_ = RunSheetBatches(in);
    guard.Leave(toQString(lastRun_.status));
    // The last printed sheet takes the template's place in the preview until a template is loaded
    // again.
    if (!lastRun_.lastSheet.isNull()) OurFormImagePreview->setImage(lastRun_.lastSheet);
}

// Runs the same steps as the PDF button up to the picture, then fills the host's part of the
// inputs field by field. Each optional callback is tested, and without one the field keeps its
// default or, for the moment, takes Now().
void OurFormsTab::GenerateTestDataBtnClick()
{
    RunGuard guard(host_.showStatus);
    if (!AskRunOptions()) return;
    guard.Busy();
    lastTestData_ = {};
    std::u16string missing;
    const auto picture = ChosenPicture(missing);
    if (!picture) {
        ShowMissing(missing, lastTestData_.message);
        return;
    }

    TestDataInputs in = TestDataRunInputs(*host_.choice, *picture, ReadPdfOptions(host_.dialog->state()));
    in.context = CurrentContext(in.context);
    in.logFolder = host_.logFolder;
    in.lists = host_.lists;
    if (host_.collectStudentIds) in.studentIds = host_.collectStudentIds();
    in.moment = host_.now ? host_.now() : Now();
    // A new seed for each run, so two runs on the same selection need not give the same answers.
    in.seed = std::random_device{}();
    if (host_.minTestFileBytes) in.minFileBytes = host_.minTestFileBytes();
    in.dialogs = &AppDialogs();
    in.parent = host_.page;
    in.status = [this](const std::u16string& text) {
        if (host_.showStatus) host_.showStatus(toQString(text));
        // The run holds the UI thread, so events are pumped here to let the status text repaint.
        // User input is held back, or a click could start a second run inside this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    lastTestData_ = GenerateTestData(in);
    if (!lastTestData_.lastSheet.isNull()) OurFormImagePreview->setImage(lastTestData_.lastSheet);
}

} // namespace zembrik
