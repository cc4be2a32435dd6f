/*
 * Refills the two form selects from the downloaded form vectors, each through Fill with the names
 * its own validity filter lets through.
 */
#include "web/form_selects.h"

#include "platform/qt_text.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace zembrik {

namespace {

void Fill(QComboBox* select, const std::vector<std::u16string>& names)
{
    if (select == nullptr) return;
    // A refill is no choice of the user's.
    const QSignalBlocker quiet(select);
    select->clear();
    select->addItem(QStringLiteral("---"));
    for (const std::u16string& name : names) select->addItem(toQString(name));
    // Entry 0 is "---", so the first valid name sits at index 1 and a refilled select starts with
    // no form chosen.
    select->setCurrentIndex(0);
}

} // namespace

void FillDownloadedFormSelects(QComboBox* havremontFormSelect, QComboBox* ourFormSelect,
                               const TemplateFormVectors& forms)
{
    Fill(havremontFormSelect, ValidMaskFormNames(forms.masks));
    Fill(ourFormSelect, ValidGenericFormNames(forms.generic));
}

} // namespace zembrik
