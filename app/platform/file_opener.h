#pragma once
// Opens a file or a web address with whatever the desktop associates with
// it, through a URL: never a command line, never a program started by name.
// Tests install a recording fake, so nothing opens on the test machine.

#include <QString>
#include <QUrl>

class QWidget;

#include <filesystem>
#include <vector>

namespace zembrik {

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // An existing local file, as a file URL. False when it does not exist or
    // the desktop refused.
    bool openFile(const std::filesystem::path& file);
    // An http or https address; any other kind is refused.
    bool openAddress(const QString& address);

protected:
    virtual bool openUrl(const QUrl& url) = 0;
};

// QDesktopServices.
class DesktopFileOpener : public FileOpener {
protected:
    bool openUrl(const QUrl& url) override;
};

// Keeps every URL it is asked to open and answers `answer`.
class RecordingFileOpener : public FileOpener {
public:
    std::vector<QUrl> opened;
    bool answer = true;
    // Set when asked from a thread other than the application's: opening
    // a file is the window's business.
    bool askedOffTheWindowThread = false;

protected:
    bool openUrl(const QUrl& url) override;
};

// The program's opener: the desktop's until a test installs another.
FileOpener& AppFileOpener();
// Installs `opener` (not owned; null puts the desktop's back).
void SetAppFileOpener(FileOpener* opener);

class Dialogs;

// Opens a file the program has just written. A file that no program opens
// (or with no opener) is still written: an information box, when there are
// dialogs, gives `noProgramText` and the path. Gives the text of that box,
// empty when the file was opened.
QString OpenWrittenFile(FileOpener* opener, Dialogs* dialogs, QWidget* parent, const std::filesystem::path& file,
                        const QString& noProgramText, const QString& caption);

// The path as the user's system writes it.
QString NativePath(const std::filesystem::path& path);

} // namespace zembrik
