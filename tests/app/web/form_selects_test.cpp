/*
 * Checks that filling the two form combo boxes replaces their old rows with a dash row and the
 * valid forms below it, leaves row 0 current and signals no index change. The fill runs twice, so
 * rows piling up would show as well.
 */
#include "web/form_selects.h"

#include "app/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace zembrik {
namespace {

QStringList Items(const QComboBox& select)
{
    QStringList items;
    for (int i = 0; i < select.count(); ++i) items << select.itemText(i);
    return items;
}

TEST(DownloadedFormSelects, ListTheValidFormsBelowTheDashesAndSelectTheFirstRow)
{
    test::QtApp app;
    QComboBox havremont, our;
    havremont.addItems({QStringLiteral("old"), QStringLiteral("older")});
    // Row 1 is current beforehand, so ending at row 0 is a real change that the fill must keep
    // silent.
    havremont.setCurrentIndex(1);
    int changed = 0;
    QObject::connect(&havremont, &QComboBox::currentIndexChanged, [&changed] { ++changed; });

    TemplateFormVectors forms;
    forms.masks.push(1, u"Birinci", u"1.png", u"1s.png", true);
    forms.masks.push(2, u"İkinci", u"2.png", u"2s.png", false);
    forms.masks.push(3, u"Üçüncü", u"3.png", u"3s.png", true);
    // The only generic form is invalid, so the second box gets the dashes alone.
    forms.generic.push(50, 9, u"Zembrik 120", u"z.png", false);
    FillDownloadedFormSelects(&havremont, &our, forms);
    EXPECT_EQ(Items(havremont),
              (QStringList{QStringLiteral("---"), QStringLiteral("Birinci"), QStringLiteral("Üçüncü")}));
    EXPECT_EQ(havremont.currentIndex(), 0);
    EXPECT_EQ(Items(our), QStringList{QStringLiteral("---")});
    EXPECT_EQ(changed, 0);

    forms.generic.push(51, 10, u"Genel", u"g.png", true);
    FillDownloadedFormSelects(&havremont, &our, forms);
    EXPECT_EQ(Items(our), (QStringList{QStringLiteral("---"), QStringLiteral("Genel")}));
    EXPECT_EQ(havremont.count(), 3);
}

} // namespace
} // namespace zembrik
