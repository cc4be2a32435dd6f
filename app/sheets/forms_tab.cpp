/*
 * Builds the tab's controls in code and turns its button presses into PDF runs. A list change
 * writes the model's code, frame and layout into the shared SheetChoice, which the runs read later
 * and which another tab may have set since. The three PDF handlers take the same path: check that
 * a model is chosen, prepare and show the one shared options dialog, read it back after OK, fill
 * an inputs struct and call the run synchronously. Each keeps its result for the accessors.
 */
#include "sheets/forms_tab.h"

#include "sheets/downloaded_forms.h"
#include "sheets/pdf_opt_form.h"
#include "sheets/sheet_run_guard.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "platform/whole_picture.h"

#include "model/current_selections.h"
#include "model/exam_records.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zembrik {

SheetPreview::SheetPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormImagePreview"));
    setMinimumSize(200, 200);
}

void SheetPreview::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void SheetPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (image_.isNull()) return;
    // Pictures are shrunk but never enlarged. A 2480 x 3508 picture in an 800 x 600 view becomes
    // 424 x 600 and starts at x = (800 - 424) / 2 = 188.
    QSize size = image_.size();
    if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, image_);
}

namespace {

QPushButton* Button(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

FormsTab::FormsTab(const FormsTabHost& host, QObject* parent) : QObject(parent), host_(host)
{
    QWidget* page = host_.page;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("Panel9"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    FormSelect = new QComboBox(bar);
    FormSelect->setObjectName(QStringLiteral("FormSelect"));
    FormSelect->setMinimumContentsLength(40);
    // The width follows the 40 characters above and not the longest model name, so a long entry
    // cannot stretch the bar.
    FormSelect->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(FormSelect);
    PDFFormBtn = Button("PDFFormBtn", "Tüm öğrenciler için PDF çıktısı al.", bar);
    row->addWidget(PDFFormBtn);
    FormPrintBtn = Button("FormPrintBtn", "Formu bas.", bar);
    PrintForAllBtn = Button("PrintForAllBtn", "Tüm öğrenciler için formu bas.", bar);
    // An explicitly hidden child stays hidden when its parent is shown, so these two do not appear
    // together with the page.
    FormPrintBtn->setVisible(false);
    PrintForAllBtn->setVisible(false);
    row->addWidget(FormPrintBtn);
    row->addWidget(PrintForAllBtn);
    BlankFormPDFBtn = Button("BlankFormPDFBtn", "Boş form PDF", bar);
    KeyFormPDFBtn = Button("KeyFormPDFBtn", "Cevap anahtarı formları", bar);
    CreatePerspectiveMarksBtn = Button("CreatePerspectiveMarksBtn", "Perspektif işaretleri", bar);
    row->addWidget(BlankFormPDFBtn);
    row->addWidget(KeyFormPDFBtn);
    row->addWidget(CreatePerspectiveMarksBtn);
    row->addStretch();
    layout->addWidget(bar);
    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("Panel8"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    FormImagePreview = new SheetPreview(panel);
    panelLayout->addWidget(FormImagePreview);
    layout->addWidget(panel, 1);
    QWidget::setTabOrder(FormSelect, PDFFormBtn);
    QWidget::setTabOrder(PDFFormBtn, BlankFormPDFBtn);
    QWidget::setTabOrder(BlankFormPDFBtn, KeyFormPDFBtn);

    PDFOptForm = new PdfOptForm(page);
    // saveShift takes no values, so both numbers must be in the host's integers before it is
    // called. A host may leave out any of the three.
    PDFOptForm->onShiftStored = [this](int x, int y) {
        if (host_.econoX) *host_.econoX = x;
        if (host_.econoY) *host_.econoY = y;
        if (host_.saveShift) host_.saveShift();
    };
    // Adding the first entry to an empty combo box moves its index from -1 to 0, which already
    // runs FormSelectChange; host_.choice must be set by then.
    connect(FormSelect, &QComboBox::currentIndexChanged, this, [this] { FormSelectChange(); });
    connect(PDFFormBtn, &QPushButton::clicked, this, [this] { PDFFormBtnClick(); });
    connect(BlankFormPDFBtn, &QPushButton::clicked, this, [this] { BlankFormPDFBtnClick(); });
    connect(KeyFormPDFBtn, &QPushButton::clicked, this, [this] { KeyFormPDFBtnClick(); });
    connect(FormPrintBtn, &QPushButton::clicked, this, [this] { FormPrintBtnClick(); });
    connect(CreatePerspectiveMarksBtn, &QPushButton::clicked, this, [this] { CreatePerspectiveMarksBtnClick(); });
}

void FormsTab::FormSelectChange()
{
    SheetChoice& choice = *host_.choice;
    const int n = FormSelect->currentIndex();
    // Position 0 and the empty list's -1 both mean no model. Only the code is reset; frame and
    // layout keep their old values, which is why the handlers test the code with ModelChosen
    // before they use them.
    if (n < 1) {
        choice.SheetFormType = kNoSheetModel;
        FormImagePreview->setImage(QImage(toQString((host_.formsFolder / "Empty.bmp").u16string())));
        return;
    }
    // A list position is not a model code: the position gives a text id, and the id finds the
    // model.
    const SheetModel* model = FindSheetModel(GetTextIdAtPosition("mainWin", "FormSelect", n));
    if (!model) return;
    choice.SheetFormType = model->code;
    FormImagePreview->setImage(QImage(toQString((host_.formsFolder / model->picture).u16string())));
    choice.SheetFrame = model->frame;
    choice.SheetLayoutNo = model->layoutNo;
}

void FormsTab::PDFFormBtnClick()
{
    RunGuard guard(host_.showStatus);
    const SheetChoice& choice = *host_.choice;
    if (!ModelChosen(choice)) return;
    const CurrentSelections& current = *host_.current;
    // CurrentMyExam wins over CurrentExam when both are set. The presets depend on this one exam,
    // while the run below gets both.
    const Exam* runExam = current.CurrentMyExam ? current.CurrentMyExam : current.CurrentExam;

    PdfOptState state = PDFOptForm->state();
    // The presets go over the dialog's last state, so settings they do not touch carry over from
    // the run before.
    ApplyPdfPresets(state, choice.SheetFormType, runExam);
    PDFOptForm->setState(state);
    ShowStoredShift();
    const bool ok = showDialog ? showDialog(*PDFOptForm) : PDFOptForm->exec() == QDialog::Accepted;
    if (!ok) return;
    guard.Busy();

    SheetRunInputs in;
    SheetContext& c = in.context;
    c.SheetFormType = choice.SheetFormType;
    c.SheetLayoutNo = choice.SheetLayoutNo;
    c.frame = choice.SheetFrame;
    c.fonts = FontSizesFor(choice.SheetFormType);
    // Read from the dialog again, as the local state still holds what was set before the user
    // edited it.
    c.options = ReadPdfOptions(PDFOptForm->state());
    c.CurrentSchool = current.CurrentSchool;
    c.CurrentExam = current.CurrentExam;
    c.CurrentExamInstance = current.CurrentInstance;
    c.CurrentMyExam = current.CurrentMyExam;
    c.CurrentMyExamInstance = current.CurrentMyInstance;
    c.key = returnAnswerKeyViaKeyNo(choice.SheetFormType);
    // The code may come from another tab while this list stands on no entry; -1 passes that on to
    // the run.
    in.formEntry =
        FormSelect->currentIndex() < 1 ? -1 : GetTextIdAtPosition("mainWin", "FormSelect", FormSelect->currentIndex());
    in.formsFolder = host_.formsFolder;
    ApplyRunHost(in, host_);
    lastRun_ = RunSheetBatches(in);
    guard.Leave(toQString(lastRun_.status));
    // A run that hands back no sheet leaves the preview as it was.
    if (!lastRun_.lastSheet.isNull()) FormImagePreview->setImage(lastRun_.lastSheet);
}

// A button pressed before a form is chosen says so.
bool FormsTab::ModelChosen(const SheetChoice& choice) const
{
    return FormChosenOrSaid(choice.SheetFormType != kNoSheetModel, host_.page);
}

// The dialog's shift fields show the stored shift, which Enter there stores
// again: never the fields' starting text.
void FormsTab::ShowStoredShift()
{
    PDFOptForm->FormShow(host_.econoX ? *host_.econoX : 0, host_.econoY ? *host_.econoY : 0);
}

void FormsTab::BlankFormPDFBtnClick()
{
    RunGuard guard(host_.showStatus);
    const SheetChoice& choice = *host_.choice;
    if (!ModelChosen(choice)) return;
    PdfOptState state = PDFOptForm->state();
    ApplyBlankPresets(state, SheetTab::Forms, choice.SheetFormType);
    PDFOptForm->setState(state);
    ShowStoredShift();
    const bool ok = showDialog ? showDialog(*PDFOptForm) : PDFOptForm->exec() == QDialog::Accepted;
    if (!ok) return;
    guard.Busy();

    BlankSheetInputs in;
    in.tab = SheetTab::Forms;
    in.code = choice.SheetFormType;
    in.options = PDFOptForm->state();
    in.copies = in.options.copies;
    // The tab's own model: with none chosen here the code came from another
    // tab and there is no picture to print.
    const int n = FormSelect->currentIndex();
    const SheetModel* model = n < 1 ? nullptr : FindSheetModel(GetTextIdAtPosition("mainWin", "FormSelect", n));
    if (model) {
        in.picturePath = host_.formsFolder / model->picture;
        in.frame = model->frame;
        // A cut or damaged picture is refused by the run, never printed in part.
        if (const auto whole = ReadWholePicture(in.picturePath)) in.picture = whole->image;
        // When the file could not be read whole, in.picture is still null and this empties the
        // preview.
        FormImagePreview->setImage(in.picture);
    } else {
        // No picture is loaded here: in.picture stays null, and the path only gives the run a name
        // to report.
        in.picturePath = host_.formsFolder / "FormSelect";
    }
    in.logFolder = host_.logFolder;
    in.moment = host_.now ? host_.now() : Now();
    in.opener = &AppFileOpener();
    in.dialogs = &AppDialogs();
    in.parent = host_.page;
    lastBlank_ = WriteBlankSheetPdf(in);
}

void FormsTab::KeyFormPDFBtnClick()
{
    RunGuard guard(host_.showStatus);
    const SheetChoice& choice = *host_.choice;
    if (!ModelChosen(choice)) return;
    // The exam chosen on the Exams tab, whatever its filters show.
    const Exam* exam = host_.current != nullptr ? host_.current->CurrentExam : nullptr;
    // Only CurrentExam counts here; unlike in PDFFormBtnClick, a CurrentMyExam does not stand in
    // for it. The test comes before the dialog, so nobody sets options for a run that cannot
    // start.
    if (exam == nullptr) {
        AppDialogs().showInformation(host_.page, toQString(GetText(kKeySheetChooseExamText)),
                                     toQString(GetText(kWarningCaptionText)));
        if (host_.showExamsTab) host_.showExamsTab();
        return;
    }
    PdfOptState state = PDFOptForm->state();
    // KeySheetInputs gets no number of copies below, so the field is locked.
    state.CopyCountEnabled = false;
    PDFOptForm->setState(state);
    ShowStoredShift();
    const bool ok = showDialog ? showDialog(*PDFOptForm) : PDFOptForm->exec() == QDialog::Accepted;
    if (!ok) return;
    guard.Busy();
    if (host_.showStatus) host_.showStatus(toQString(GetText(kSheetProgressText)));
    // The run blocks the UI thread, so the status text has to be painted now. User input is held
    // back so that no click is handled in the middle of this handler.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    state = PDFOptForm->state();
    KeySheetInputs in;
    in.code = choice.SheetFormType;
    in.frame = choice.SheetFrame;
    in.layout = returnAnswerKeyViaKeyNo(choice.SheetFormType);
    in.twoPerPage = state.DoublePP;
    in.high = state.HighResCheck;
    in.examIds = {exam->EID};
    in.lists = host_.lists;
    in.formsFolder = host_.formsFolder;
    in.logFolder = host_.logFolder;
    in.moment = host_.now ? host_.now() : Now();
    in.opener = &AppFileOpener();
    in.dialogs = &AppDialogs();
    in.parent = host_.page;
    lastKey_ = WriteKeySheetPdf(in);
    if (!lastKey_.lastSheet.isNull()) FormImagePreview->setImage(lastKey_.lastSheet);
}

void FormsTab::CreatePerspectiveMarksBtnClick()
{
    // Cleared first, so the early return below reports that nothing was saved.
    lastMarksSaved_ = false;
    // A copy: QImage detaches on the first write, so the preview's own picture stays unmarked
    // until setImage.
    QImage picture = FormImagePreview->image();
    DrawPerspectiveMarks(picture);
    FormImagePreview->setImage(picture);
    const int n = FormSelect->currentIndex();
    const SheetModel* model = n < 1 ? nullptr : FindSheetModel(GetTextIdAtPosition("mainWin", "FormSelect", n));
    // With no model chosen the marks stay on the blank picture only.
    if (model == nullptr || picture.isNull()) return;
    lastMarksSaved_ = SavePictureAtomically(picture, host_.formsFolder / model->picture);
}

} // namespace zembrik
