#include "exports/common/export_env.h"

#include "platform/export_worker.h"

#include "common/c_locale.h"

#include "model/file_names.h"
#include "model/run_log.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zembrik {

namespace {

// Under the count while a workbook is packed.
constexpr UiTextRef kPackingNoteText{"NoForm", "ProgressDialogTexts", 4};

void Status(const ExportEnv& env, const QString& text)
{
    if (env.showStatus) env.showStatus(text);
}

} // namespace

std::u16string KnownFailureReason(std::string_view error)
{
    // The writers pass the system's text on (strerror, error_code::message),
    // so it is recognised by that text.
    struct Known {
        int code;
        const UiTextRef& text;
    };
    static const Known kKnown[] = {{EACCES, kReasonNoPermission}, {EPERM, kReasonNoPermission},
                                   {ENOENT, kReasonNoFolder},     {ENOTDIR, kReasonNoFolder},
                                   {ENOSPC, kReasonDiskFull},     {EDQUOT, kReasonDiskFull},
                                   {EBUSY, kReasonFileInUse},     {ETXTBSY, kReasonFileInUse},
                                   {EAGAIN, kReasonFileInUse},    {EROFS, kReasonReadOnly}};
    // A writer that calls its library under the C locale (CLocaleScope)
    // gives the English text, the others the user's.
    for (const Known& k : kKnown)
        for (const std::string_view system :
             {std::string_view(std::strerror(k.code)), std::string_view(strerror_l(k.code, CLocale()))})
            if (!system.empty() && error.find(system) != std::string_view::npos) return GetText(k.text);
    return {};
}

std::filesystem::path ReportFilePath(const std::filesystem::path& folder, std::u16string_view title,
                                     const std::tm& local, std::string_view extension)
{
    constexpr std::size_t kMaxTitleBytes = 79;
    std::string name = CleanFileNamePart(Utf16ToUtf8(title), kMaxTitleBytes);
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    name += stamp;
    name += extension;
    return folder / std::filesystem::u8path(name);
}

void ShowExportStatus(const ExportEnv& env, std::u16string_view text) { Status(env, toQString(text)); }

std::tm ExportLocalTime(const ExportEnv& env)
{
    if (env.localTime) return env.localTime();
    const std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

int FramesToWalk(const std::vector<const FrameModel*>& frames)
{
    return static_cast<int>(
        std::count_if(frames.begin(), frames.end(), [](const FrameModel* f) { return f != nullptr; }));
}

void PackWithDialogNote(const std::function<void()>& pack) { ExportWait(toQString(GetText(kPackingNoteText)), pack); }

void StartExport(const ExportEnv& env) { Status(env, toQString(GetText("NoForm", "Message", 51))); }

void FinishExport(const ExportEnv& env, ExportOutcome& outcome, const UiTextRef& noProgram,
                  std::u16string_view failureText)
{
    EndExportProgress();
    // Cancel ended the walk before its file was saved: nothing to open, and
    // no box, but the user is told that no file came.
    if (ExportCancelledHere() && !outcome.written) {
        outcome.failed = false;
        outcome.opened = false;
        Status(env, toQString(GetText(kExportCancelledText)));
        return;
    }
    Dialogs& dialogs = env.dialogs != nullptr ? *env.dialogs : AppDialogs();
    if (!outcome.written && outcome.refusal) {
        outcome.failed = true;
        outcome.opened = false;
        Status(env, toQString(*outcome.refusal));
        dialogs.showInformation(env.dialogParent, toQString(*outcome.refusal),
                                toQString(GetText(kInformationBoxTitle)));
        return;
    }
    if (!outcome.written) {
        outcome.failed = true;
        outcome.opened = false;
        const QString failure =
            toQString(failureText.empty() ? GetText("NoForm", "Message", 37) : std::u16string(failureText));
        Status(env, failure);
        const std::string reason = outcome.path.string() + ": " + outcome.error;
        // The writer's own words (often a library's English) go to the log
        // only; the box says the reason in the user's language.
        WriteRunLog("export failed: " + reason);
        qWarning("export failed: %s", reason.c_str());
        const QString path = NativePath(outcome.path);
        QString why = toQString(KnownFailureReason(outcome.error));
        if (why.isEmpty()) why = toQString(GetText(kReasonOther));
        dialogs.showError(env.dialogParent, failure + QStringLiteral("\n\n") + path + QStringLiteral("\n") + why,
                          toQString(GetText(kErrorBoxTitle)));
        return;
    }
    FileOpener& opener = env.opener != nullptr ? *env.opener : AppFileOpener();
    outcome.opened = opener.openFile(outcome.path);
    if (outcome.opened) return;
    // A written file is a success: say where it is.
    Status(env, NativePath(outcome.path));
    dialogs.showInformation(env.dialogParent,
                            toQString(GetText(noProgram)) + QStringLiteral("\n\n") + NativePath(outcome.path),
                            toQString(GetText(kInformationBoxTitle)));
}

} // namespace zembrik
