#pragma once
// The My Exams tab's file commands: own exams from a sheet, a tab-separated
// text or a semicolon text, the listed own exams to a workbook, and clearing
// every own exam. Each asks first where the user decides something, shows
// the hourglass while it works, and ends with a status text. UI thread only.

#include "imports/exam_table.h"
#include "model/store_secrets.h"
#include "model/store_status.h"

#include <QObject>
#include <QString>

#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

class QWidget;

namespace zembrik {

struct ExamFileHost {
    QWidget* parent = nullptr; // dialogs' parent; the dialog filters hang below it
    std::filesystem::path workFolder, dbFolder, logFolder, backupFolder;
    const StoreSecrets* secrets = nullptr;
    std::function<void(const QString&)> showStatus;
    // Brings the My Exams tab to the front and fills its exam list again.
    std::function<void()> showMyExams;
    // The ids of the own exam list's rows, in order.
    std::function<std::vector<int>()> listedExamIds;
    // After the clearing: no current own exam or sitting, rights and lists anew.
    std::function<void()> afterClearing;
    // The database file now holds the lists (later saves may write it).
    std::function<void()> databaseWritten;
    std::function<std::tm()> localTime;
};

class ExamFileCommands : public QObject {
    Q_OBJECT
public:
    explicit ExamFileCommands(ExamFileHost host, QObject* parent = nullptr);

    // The routines: the number of exams appended (lines read for the
    // semicolon file), 0 after an error, which the status names. Rows a
    // table skipped are named in the status of the command.
    int LoadMyExamsFromNativeExcel(const QString& fileName);
    int LoadMyExamsFromUnicodeText(const QString& fileName);
    int CreateMyExamsFromCSV(const QString& fileName);
    // 1 when the workbook was written (opened or not), 3 after a failure.
    int ExportMyExamsToNativeExcel();

public slots:
    void CreateFromExcelFileClick();
    void LoadExamsFromExcelBtnClick();
    void LoadMyExamsFromTextBtnClick();
    void CreateFromCSVClick();
    void ExportExamsToExcelClick();
    void ZeroizeMyExamsClick();
    void ZeroizeMyExamsBtnClick();

private:
    enum class Routine { Sheet, Text, Semicolon };
    void RunImport(const char* dialogName, Routine routine);
    QString Filter(const char* dialogName) const;
    void Failed(const QString& fileName, const QString& detail);
    QString Status(const StatusMessage& message);
    // Appends the read exams, asking first about names My Exams hold.
    int AppendUnlessHeld(std::vector<ExamPtr>& exams);

    ExamFileHost host_;
    bool failed_ = false;
    QString lastStatus_;
    // The rows the last table import skipped, for its status.
    QString skippedNote_;
};

} // namespace zembrik
