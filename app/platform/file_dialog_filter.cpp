/*
 * Splits the list at the pipes and takes the parts two at a time, a description and then its
 * patterns, to build Qt's filter text.
 */
#include "platform/file_dialog_filter.h"

#include <QStringList>

namespace zembrik {

QString ToQtFileFilter(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString();
        // An odd part at the end has no pattern, so the swap makes it one: "*.txt" alone stays
        // "*.txt".
        if (patterns.trimmed().isEmpty()) std::swap(description, patterns);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns = patterns.simplified();
        if (patterns.isEmpty()) continue;
        filters << (description.isEmpty() ? patterns
                                          : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace zembrik
