/*
 * Checks a path or an address, makes a URL of it and passes it to the virtual openUrl, which hands
 * it to the desktop or records it. OpenWrittenFile puts a message in front of the user when that
 * fails.
 */
#include "platform/file_opener.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QThread>

namespace zembrik {
namespace {

FileOpener* g_installed = nullptr;

} // namespace

bool FileOpener::openFile(const std::filesystem::path& file)
{
    std::error_code ec;
    // With an error_code a failed lookup answers false instead of throwing; a folder is refused
    // too.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
    const auto absolute = std::filesystem::absolute(file, ec);
    if (ec) return false;
    return openUrl(QUrl::fromLocalFile(QString::fromStdString(absolute.string())));
}

bool FileOpener::openAddress(const QString& address)
{
    // StrictMode makes a malformed address invalid where Qt would otherwise try to repair it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // An address typed without its scheme parses as a path with no host and is refused here.
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return false;
    return openUrl(url);
}

bool DesktopFileOpener::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool RecordingFileOpener::openUrl(const QUrl& url)
{
    // Without an application object there is no window thread, so that counts as off it too.
    if (QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread())
        askedOffTheWindowThread = true;
    opened.push_back(url);
    return answer;
}

FileOpener& AppFileOpener()
{
    static DesktopFileOpener desktop;
    return g_installed ? *g_installed : desktop;
}

void SetAppFileOpener(FileOpener* opener) { g_installed = opener; }

QString NativePath(const std::filesystem::path& path)
{
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

QString OpenWrittenFile(FileOpener* opener, Dialogs* dialogs, QWidget* parent, const std::filesystem::path& file,
                        const QString& noProgramText, const QString& caption)
{
    if (opener != nullptr && opener->openFile(file)) return {};
    QString text = noProgramText + QStringLiteral("\n\n") + NativePath(file);
    if (dialogs != nullptr) dialogs->showInformation(parent, text, caption);
    return text;
}

} // namespace zembrik
