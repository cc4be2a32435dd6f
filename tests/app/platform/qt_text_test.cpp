/*
 * Checks conversion between WText and QString, with a surrogate pair and a cut.
 */
#include "platform/qt_text.h"

#include <gtest/gtest.h>

namespace {

TEST(QtText, ConvertsBothWaysWithoutLoss)
{
    zembrik::WText<16> t;
    t = u"Işıl Çağ \U0001F600";
    const QString q = zembrik::toQString(t);
    EXPECT_EQ(q, QString::fromUtf8("Işıl Çağ 😀"));
    EXPECT_EQ(zembrik::toU16(q), t.str());

    zembrik::WText<4> small;
    // WText<4> keeps three units, so two letters are dropped.
    zembrik::assign(small, QStringLiteral("Ahmet"));
    EXPECT_EQ(small.view(), u"Ahm");
}

} // namespace
