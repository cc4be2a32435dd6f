#pragma once
// The My School tab's file commands: the own school's roster to a workbook
// and back from a sheet or a tab-separated text, and the my-school data file
// that starts the database afresh with its school. Each asks first, shows the
// hourglass while it works and ends with a status text; a bad file changes
// nothing and the status names the file, the row or line and the reason.
// UI thread only.

#include "model/store_secrets.h"
#include "model/store_status.h"

#include <QObject>
#include <QString>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

class QWidget;

namespace zembrik {

struct RosterImport;
struct MySchoolFileRead;
struct User;

inline constexpr UiTextRef kRosterFileNameText{"NoForm", "ExcelFileNames", 2};
inline constexpr UiTextRef kClassNotWholeText{"NoForm", "ImportDetails", 21};
inline constexpr UiTextRef kClassOutOfRangeText{"NoForm", "ImportDetails", 22};
inline constexpr UiTextRef kClassEmptyText{"NoForm", "ImportDetails", 23};
inline constexpr UiTextRef kNotXmlText{"NoForm", "ImportDetails", 24};
inline constexpr UiTextRef kNotSchoolFileText{"NoForm", "ImportDetails", 25};
inline constexpr UiTextRef kResultFirstText{"NoForm", "ImportDetails", 26};
inline constexpr UiTextRef kNoSchoolText{"NoForm", "ImportDetails", 27};
inline constexpr UiTextRef kElementNotWholeText{"NoForm", "ImportDetails", 28, "s"};
inline constexpr UiTextRef kElementIdTooLargeText{"NoForm", "ImportDetails", 29, "s"};
inline constexpr UiTextRef kSchoolFileBackupFailedText{"NoForm", "ImportDetails", 30};
inline constexpr UiTextRef kUsersWriteFailedText{"NoForm", "ImportDetails", 31};
inline constexpr UiTextRef kNoRosterText{"NoForm", "ImportDetails", 32, "ss"};
inline constexpr UiTextRef kRosterBackupFailedText{"NoForm", "ImportDetails", 33};
// After the file's path: why a roster file that would lose own records was
// refused, and the answer No to the question before a replace.
inline constexpr UiTextRef kRosterRemovesStudentsText{"NoForm", "ImportSafetyTexts", 2, "ds"};
inline constexpr UiTextRef kRosterNoTeacherTableText{"NoForm", "ImportSafetyTexts", 3, "sd"};
inline constexpr UiTextRef kRosterReplaceQuestionText{"NoForm", "ImportSafetyTexts", 5, "ss"};
inline constexpr UiTextRef kRepeatedNumbersText{"NoForm", "ImportSafetyTexts", 6, "s"};
inline constexpr UiTextRef kBlankRowsSkippedText{"NoForm", "ImportSafetyTexts", 7, "s"};
inline constexpr UiTextRef kRosterNotLoadedText{"NoForm", "ImportSafetyTexts", 10};
inline constexpr UiTextRef kCellEmptyText{"NoForm", "ImportSafetyTexts", 12};
// After the reason a file was not read: the student titles looked for.
inline constexpr UiTextRef kNoStudentTableText{"NoForm", "RosterImportTexts", 3, "s"};

struct RosterFileHost {
    QWidget* parent = nullptr; // dialogs' parent; the dialog filters hang below it
    std::filesystem::path workFolder, dbFolder, logFolder, backupFolder;
    const StoreSecrets* secrets = nullptr;
    std::function<void(const QString&)> showStatus;
    // The logged-in user's record (null before a login).
    std::function<User*()> loginUser;
    // Right before the own classes, teachers and students are freed: no
    // current record points into them and no roster dialog is open.
    std::function<void()> beforeRosterReplace;
    // The selectors and lists anew from the roster.
    std::function<void()> fillSchoolSelectors;
    // Right before a school file replaces the database: every selection and
    // view emptied, the windows on its records closed.
    std::function<void()> beforeDatabaseReplace;
    // Rights, selectors and lists anew for the user.
    std::function<void()> applyUserRights;
    // The database file now holds the lists (later saves may write it).
    std::function<void()> databaseWritten;
    std::function<std::tm()> localTime;
};

class RosterFileCommands : public QObject {
    Q_OBJECT
public:
    explicit RosterFileCommands(RosterFileHost host, QObject* parent = nullptr);

    // 1 when the workbook was written (opened or not), 3 after a failure.
    int ExportMyStudentInfoToNativeExcel();
    // 1 when the roster was replaced, 2 when the question before it was
    // answered No, 3 when the file was refused (nothing changed; the status
    // says why).
    int LoadMyStudentInfoFromNativeExcel(const QString& fileName);
    int LoadMyStudentInfoFromUnicodeText(const QString& fileName);
    // 1 when the file gave a school, 2 when it is no school file or gave
    // none, 3 when it could not be read; nothing changed unless 1.
    int LoadMySchoolInfo(const QString& fileName);
    // The file read by the last LoadMySchoolInfo becomes the database: 1, 3
    // when the backup or the database file could not be written.
    int AdoptStagedMySchool();

    const QString& lastStatus() const { return lastStatus_; }

public slots:
    void ExportMyStudentInfoToNativeExcelBtnClick();
    void LoadSchoolInfoFromExcelBtnClick();
    void LoadSchoolInfoFromTextBtnClick();
    void LoadMySchoolClick();

private:
    QString Choose(const char* dialogName);
    bool AskReplace(const QString& path);
    int Replace(const QString& path, RosterImport& read, bool sheet);
    RosterImport Read(const QString& fileName, bool sheet) const;
    void RunRosterImport(const char* dialogName, bool sheet);
    // Every user to the own school; false when Users.xml was not written.
    bool AssignUsers();
    void Show(const QString& text);
    std::tm Now() const;

    RosterFileHost host_;
    QString lastStatus_;
    // What the last replace passed over (blank and incomplete rows, repeated
    // numbers), for the status after it.
    QString rosterNotes_;
    std::shared_ptr<MySchoolFileRead> read_;
    // The last adoption replaced the lists (written or not).
    bool replaced_ = false;
};

} // namespace zembrik
