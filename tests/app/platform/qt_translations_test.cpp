#include "platform/qt_translations.h"

#include "qt_app.h"

#include <QTranslator>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

QString YesButton() { return QCoreApplication::translate("QPlatformTheme", "&Yes"); }
QString OpenCaption() { return QCoreApplication::translate("QFileDialog", "Open"); }

TEST(QtTranslations, QtsOwnTextsFollowTheLanguageBackAndForth)
{
    test::QtApp app;
    ASSERT_TRUE(InstallQtTranslations("tr"));
    EXPECT_EQ(YesButton(), QStringLiteral("&Evet"));
    EXPECT_EQ(OpenCaption(), QStringLiteral("Aç"));
    ASSERT_TRUE(InstallQtTranslations("en"));
    EXPECT_EQ(YesButton(), QStringLiteral("&Yes"));
    // A second switch replaces the translator rather than piling them up.
    ASSERT_TRUE(InstallQtTranslations("tr"));
    ASSERT_TRUE(InstallQtTranslations("tr"));
    EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), 1);
    // A language Qt has no texts for leaves Qt's English.
    EXPECT_FALSE(InstallQtTranslations("xx"));
    EXPECT_EQ(YesButton(), QStringLiteral("&Yes"));
}

TEST(QtTranslations, WithoutAnApplicationNothingIsInstalled) { EXPECT_FALSE(InstallQtTranslations("tr")); }

} // namespace
} // namespace zembrik
