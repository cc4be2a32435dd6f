/*
 * Puts a form select, a print button and a preview on the host's page, and prints the chosen form
 * pre-filled. Choosing a form writes its type, frame and layout number into the SheetChoice the
 * host points to, and the button reads them back from there. That choice can be changed from
 * outside this tab, so a click first brings it in line with the select. The click then goes
 * through the options dialog, the form's picture and the run inputs to RunSheetBatches, whose
 * result stays in lastRun_.
 */
#include "sheets/havremont_forms_tab.h"

#include "sheets/downloaded_forms.h"
#include "sheets/havremont_sheet.h"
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

namespace zembrik {

HavremontFormsTab::HavremontFormsTab(const HavremontFormsTabHost& host, QObject* parent) : QObject(parent), host_(host)
{
    QWidget* page = host_.page;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("HavremontFormsBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    HavremontFormSelect = new QComboBox(bar);
    HavremontFormSelect->setObjectName(QStringLiteral("HavremontFormSelect"));
    HavremontFormSelect->setMinimumContentsLength(40);
    HavremontFormSelect->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Entry 0 stands for no form, which is why the tests elsewhere ask for an index of at least 1.
    HavremontFormSelect->addItem(QStringLiteral("---"));
    row->addWidget(HavremontFormSelect);
    PDFHavremontFormBtn = new QPushButton(QStringLiteral("Tüm öğrenciler için PDF çıktısı al."), bar);
    PDFHavremontFormBtn->setObjectName(QStringLiteral("PDFHavremontFormBtn"));
    row->addWidget(PDFHavremontFormBtn);
    row->addStretch();
    layout->addWidget(bar);
    HavremontFormImagePreview = new SheetPreview(page);
    HavremontFormImagePreview->setObjectName(QStringLiteral("HavremontFormImagePreview"));
    layout->addWidget(HavremontFormImagePreview, 1);
    QWidget::setTabOrder(HavremontFormSelect, PDFHavremontFormBtn);
    // Connected only after the "---" entry is in: adding the first entry to an empty combo box
    // changes its index, and the handler would then run before the preview exists.
    connect(HavremontFormSelect, &QComboBox::currentIndexChanged, this, [this] { HavremontFormSelectChange(); });
    connect(PDFHavremontFormBtn, &QPushButton::clicked, this, [this] { PDFHavremontFormBtnClick(); });
}

void HavremontFormsTab::HavremontFormSelectChange()
{
    SheetChoice& choice = *host_.choice;
    const int i = HavremontFormSelect->currentIndex();
    // With no form or no downloaded list only the type is reset; the frame and layout number keep
    // their last values, so readers must test the type first.
    if (i < 1 || host_.forms == nullptr || host_.forms->size() == 0) {
        choice.SheetFormType = kNoSheetModel;
        HavremontFormImagePreview->setImage(QImage(toQString((host_.havremontFormsFolder / "Empty.bmp").u16string())));
        return;
    }
    const MaskFormVectors& forms = *host_.forms;
    // The index only tells whether a form is chosen. The position comes from the shown name, and
    // the same j then reads the picture names and the ids, so these lists must stay in step.
    const std::size_t j = FormPositionOf(forms.MaskFormNames, HavremontFormSelect->currentText().toStdU16String());
    choice.SheetFormType = 'D';
    // A name that is no plain file of the folder shows no picture.
    const auto path = DownloadedPicturePath(host_.havremontFormsFolder, forms.MaskFormHiResNames[j]);
    HavremontFormImagePreview->setImage(path ? QImage(toQString(path->u16string())) : QImage());
    choice.HavremontFormMarkFrame = kHavremontFormMarkFrame;
    choice.SheetLayoutNo = forms.MaskFormIds[j];
    if (host_.clientRect) HavremontFormImagePreview->setMaximumSize(PlaceSheetPreview(host_.clientRect()).size());
}

void HavremontFormsTab::PDFHavremontFormBtnClick()
{
    RunGuard guard(host_.showStatus);
    // Another tab's model is no form of this tab's to fill.
    const bool chosen = HavremontFormSelect->currentIndex() >= 1 && host_.forms && host_.forms->size() > 0;
    if (!FormChosenOrSaid(chosen, host_.page)) return;
    // A model chosen on another tab since: the run prints the form this tab's select shows.
    if (host_.choice->SheetFormType != 'D') HavremontFormSelectChange();
    const SheetChoice& choice = *host_.choice;
    if (choice.SheetFormType == kNoSheetModel || !host_.dialog || !host_.current) return;
    const CurrentSelections& current = *host_.current;
    // CurrentMyExam goes before CurrentExam, the same order the sheet drawing uses, so the session
    // buttons fit the exam that gets printed.
    const Exam* runExam = current.CurrentMyExam ? current.CurrentMyExam : current.CurrentExam;
    PdfOptState state = host_.dialog->state();
    ApplyHavremontPresets(state, choice.SheetFormType, runExam);
    // The presets must be in the dialog before it opens. Its state is read again after OK, so what
    // the user changed there is what the run gets.
    host_.dialog->setState(state);
    host_.dialog->FormShow(host_.econoX ? *host_.econoX : 0, host_.econoY ? *host_.econoY : 0);
    const bool ok = showDialog ? showDialog(*host_.dialog) : host_.dialog->exec() == QDialog::Accepted;
    if (!ok) return;
    guard.Busy();

    // The tab's own model: none chosen here (the code came from another
    // tab), no downloaded list, or a name that is no plain file of the
    // folder leaves nothing to print on.
    lastRun_ = {};
    // Looked up afresh from the select, as the shared choice holds no path. Until a form is found,
    // `missing` names the select under the forms folder; after that it names the picture file, so
    // the message tells the two cases apart.
    std::optional<std::filesystem::path> picture;
    std::u16string missing = (host_.havremontFormsFolder / "HavremontFormSelect").u16string();
    if (HavremontFormSelect->currentIndex() >= 1 && host_.forms && host_.forms->size() > 0) {
        const MaskFormVectors& forms = *host_.forms;
        const std::size_t j = FormPositionOf(forms.MaskFormNames, HavremontFormSelect->currentText().toStdU16String());
        picture = DownloadedPicturePath(host_.havremontFormsFolder, forms.MaskFormHiResNames[j]);
        missing = forms.MaskFormHiResNames[j];
    }
    if (!picture) {
        lastRun_.message = GetText(kSheetNoPictureText) + u" " + missing;
        AppDialogs().showError(host_.page, toQString(lastRun_.message), toQString(GetText(kWarningCaptionText)));
        return;
    }

    // HavremontRunInputs fills in only what depends on the form and the options. The school, exams
    // and instances must be added before the batches start, or the sheets would lack their titles.
    SheetRunInputs in = HavremontRunInputs(choice, ReadPdfOptions(host_.dialog->state()), *picture);
    SheetContext& c = in.context;
    c.CurrentSchool = current.CurrentSchool;
    c.CurrentExam = current.CurrentExam;
    c.CurrentExamInstance = current.CurrentInstance;
    c.CurrentMyExam = current.CurrentMyExam;
    c.CurrentMyExamInstance = current.CurrentMyInstance;
    ApplyRunHost(in, host_);
    lastRun_ = RunSheetBatches(in);
    guard.Leave(toQString(lastRun_.status));
    // The last sheet drawn replaces the empty form in the preview until another choice is made; a
    // run that drew none leaves the preview alone.
    if (!lastRun_.lastSheet.isNull()) HavremontFormImagePreview->setImage(lastRun_.lastSheet);
}

} // namespace zembrik
