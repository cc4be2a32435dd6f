#include "sheets/our_forms_tab.h"

#include "sheets/downloaded_forms.h"
#include "sheets/my_forms_tab.h"

#include "platform/qt_text.h"

#include "model/template_stores.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zembrik {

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
    OurMaskSelect->setVisible(host_.developerMode);
    row->addWidget(OurMaskSelect);
    row->addStretch();
    layout->addWidget(bar);
    OurFormImagePreview = new SheetPreview(page);
    OurFormImagePreview->setObjectName(QStringLiteral("OurFormImagePreview"));
    layout->addWidget(OurFormImagePreview, 1);
    QWidget::setTabOrder(OurFormSelect, OurMaskSelect);
    connect(OurFormSelect, &QComboBox::currentIndexChanged, this, [this] { OurFormSelectChange(); });
    connect(OurMaskSelect, &QComboBox::currentIndexChanged, this, [this] { OurMaskSelectChange(); });
}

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

void OurFormsTab::OurFormSelectChange()
{
    SheetChoice& choice = *host_.choice;
    const int i = OurFormSelect->currentIndex();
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
    switchTheGenericKey(forms.GenericFormTemplateIds[j], 0);
    if (host_.clientRect) OurFormImagePreview->setMaximumSize(PlaceSheetPreview(host_.clientRect()).size());
}

void OurFormsTab::OurMaskSelectChange()
{
    const SheetChoice& choice = *host_.choice;
    bool number = false;
    const int m = OurMaskSelect->currentIndex() < 1 ? 0 : OurMaskSelect->currentText().toInt(&number);
    if (choice.SheetFormType == kNoSheetModel) return;
    // The layout of the model chosen last, on whichever tab.
    const answer_key* key = returnAnswerKeyViaKeyNo(choice.SheetFormType);
    // A fresh picture wipes the outlines drawn before.
    if (!LoadNamedTemplate() || m <= 0 || !number || host_.lists == nullptr) return;
    QImage picture = OurFormImagePreview->image();
    DrawMaskOutlines(picture, MaskOutlines(*host_.lists, key, m, choice.OurFormMarkFrame, choice.OurFormLandscape == 1,
                                           picture.height()));
    OurFormImagePreview->setImage(picture);
}

} // namespace zembrik
