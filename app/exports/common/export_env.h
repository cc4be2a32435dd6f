#pragma once
// What every export of a report shares: what it reads of the program
// around it, what it ends with, the name of its file and the one finish
// step that tells the user. A family of exporters builds its file from the
// frame models its own way and hands the outcome to FinishExport.
//
// Usage:
//
//     ExportOutcome out;
//     out.path = ReportFilePath(env.reportFolder, GetText(title), ExportLocalTime(env), ".xlsx");
//     StartExport(env);
//     try { ... write out.path ...; out.written = true; }
//     catch (const std::exception& e) { out.error = e.what(); }
//     FinishExport(env, out, kNoProgramOpensText);

#include "report_model/report_options.h"

#include "model/store_status.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QString;
class QWidget;

namespace zembrik {

struct Exam;
struct FrameModel;
class Dialogs;
class FileOpener;

// The report kinds an exporter table spans (0-27, as requests number them).
inline constexpr int kExportKinds = 28;

struct ExportEnv {
    std::filesystem::path reportFolder; // the `log` folder of the working folder
    const Exam* exam = nullptr;         // the current own exam, else the catalogue exam
    int userType = 0;
    ReportOptionValues options;
    std::function<void(const QString&)> showStatus;
    // The local date and time that names the file; the clock when empty.
    std::function<std::tm()> localTime;
    // The opener and message boxes; the program's when null.
    FileOpener* opener = nullptr;
    Dialogs* dialogs = nullptr;
    QWidget* dialogParent = nullptr;
};

struct ExportOutcome {
    bool written = false; // the file holds the whole report
    bool failed = false;  // the export ended with its failure text
    bool opened = false;  // the desktop opened the file
    std::filesystem::path path;
    std::string error; // why it failed
    // Why no file was made although nothing failed (nothing to write, a
    // sitting not scored): said as it stands, with no error box.
    std::optional<std::u16string> refusal;
};

// What a finish step says when no program opens a written file.
// The name of a workbook's sheets that have none of their own ("Sayfa").
inline constexpr UiTextRef kDefaultSheetName{"NoForm", "WorkbookTexts", 0};
// The titles of the finish step's boxes.
inline constexpr UiTextRef kInformationBoxTitle{"NoForm", "BoxTitles", 0};
inline constexpr UiTextRef kErrorBoxTitle{"NoForm", "BoxTitles", 1};

// The system's reasons a user can act on, in the language's words: no
// permission, no such folder, a full disk, a file in use, a read-only disk.
inline constexpr UiTextRef kReasonNoPermission{"NoForm", "ExportFailureReasons", 0};
inline constexpr UiTextRef kReasonNoFolder{"NoForm", "ExportFailureReasons", 1};
inline constexpr UiTextRef kReasonDiskFull{"NoForm", "ExportFailureReasons", 2};
inline constexpr UiTextRef kReasonFileInUse{"NoForm", "ExportFailureReasons", 3};
inline constexpr UiTextRef kReasonReadOnly{"NoForm", "ExportFailureReasons", 4};
// Any other failure; the writer's own text goes to the log.
inline constexpr UiTextRef kReasonOther{"NoForm", "ExportFailureReasons", 5};

// Why an export made no file without failing: its report has nothing to
// write; the sitting it reads has not been scored.
inline constexpr UiTextRef kNothingToWriteText{"NoForm", "ExportRefusals", 0};
inline constexpr UiTextRef kSittingNotScoredText{"NoForm", "ExportRefusals", 1};

// The language's text for the system reason in a writer's error; empty when
// none fits.
std::u16string KnownFailureReason(std::string_view error);

// "<title>_<yyyymmdd>_<hhmmss><extension>" in `folder`. The title comes
// from the language file, so it is cleaned to one plain name part (no
// separators, no leading dot) and cut to 79 bytes: with the stamp the name
// stays within the 100 characters report files have always fitted.
std::filesystem::path ReportFilePath(const std::filesystem::path& folder, std::u16string_view title,
                                     const std::tm& local, std::string_view extension);

// The environment's local time, or the clock's.
std::tm ExportLocalTime(const ExportEnv& env);

// `text` on the environment's status bar, when it has one.
void ShowExportStatus(const ExportEnv& env, std::u16string_view text);

// The frames a walk over the page converts (all but the null ones): the
// total its progress dialog counts toward, one step a frame.
int FramesToWalk(const std::vector<const FrameModel*>& frames);

// The busy text ("NoForm","Message",51) while the file is written.
void StartExport(const ExportEnv& env);

// Packs a saved workbook (a Workbook's PackingRunner) while the run's dialog
// keeps painting and says that the file is being packed, and what Cancel
// does meanwhile (ExportWait).
void PackWithDialogNote(const std::function<void()>& pack);

// What the status line says once Cancel ended an export before its file.
inline constexpr UiTextRef kExportCancelledText{"NoForm", "ProgressDialogTexts", 5};

// Ends an export. Cancelled (ExportCancelledHere) and not written: the
// status line says so (kExportCancelledText), nothing else. Refused (a
// refusal text, no file): `failed` is set, the status bar and an information
// box give the text. Not written: `failed` is set, the
// failure text (by default ("NoForm","Message",37)) goes on the status bar,
// an error box gives it with the file's path and the reason in the
// language's words (kReasonOther when no system reason fits), and the run
// log and the standard error keep the writer's own text. Written: the file
// is opened; when no program takes it, the status bar and an information box
// with `noProgram` say where it is.
void FinishExport(const ExportEnv& env, ExportOutcome& outcome, const UiTextRef& noProgram,
                  std::u16string_view failureText = {});

} // namespace zembrik
