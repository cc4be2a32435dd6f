/*
 * Swaps the application's Qt translator for another language. The installed translator is found
 * again by its object name among the application's direct children, so no pointer is kept between
 * calls.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zembrik {

namespace {
constexpr auto kTranslatorName = "ZembrikQtTranslator";
}

bool InstallQtTranslations(std::string_view code)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return false;
    // A child of the application: it goes with it, never after it.
    if (auto* previous =
            application->findChild<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }
    // Tested only after the old translator is gone, so switching to English also removes the
    // previous language. An empty code does the same but returns false.
    if (code.empty() || code == "en") return code == "en";
    auto* translator = new QTranslator(application);
    translator->setObjectName(QLatin1String(kTranslatorName));
    const QString name = QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
    if (!translator->load(QLocale(name), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace zembrik
