#pragma once
// The main window's database menu: a dated backup, replacing the database by
// a file, merging a file into it, emptying it, and reloading it from the web
// service. Each command works on the program's lists and ZembrikData.xml and
// fits the window to the user again when the data changed.

#include "model/store_status.h"

#include <QObject>

#include <ctime>
#include <functional>

class QAction;
class QMenu;

namespace zembrik {

class MainWin;

class DatabaseMenu : public QObject {
    Q_OBJECT
public:
    // Adds the five items to `menu`.
    DatabaseMenu(MainWin& window, QMenu* menu);

    // The local time of the moment of a command (tests fix it).
    std::function<std::tm()> localTime;
    // Reloads everything from the web service, with student updates when
    // the argument is 1; 1 when it succeeded. Until it is set, the menu item
    // stays disabled.
    std::function<int(int studentUpdate)> ReloadAllFromInternet;
    void setReloadAllFromInternet(std::function<int(int)> reload);

    QAction* item(const char* objectName) const;

public slots:
    void SaveDatabaseClick();
    void LoadDataBaseClick();
    void MergeRecordsClick();
    void ZeroizeDatabaseClick();
    void ReloadFromInternetClick();

private:
    enum class Read { Load, Merge };
    void ReadFileClick(Read kind);
    // False (and the status says so) when the backup could not be written.
    bool WriteBackup(const UiTextRef& failedText);
    bool WriteBackup(const UiTextRef& failedText, const std::tm& now, bool* written = nullptr);
    QString FileFilter() const;
    void ShowStatus(const StatusMessage& message) const;

    MainWin& window_;
    QMenu* menu_ = nullptr;
};

// The longest path the load and merge take; a longer one is refused.
inline constexpr int kMaxDatabasePath = 499;

inline constexpr UiTextRef kZeroizeQuestionText{"NoForm", "Message", 23};
inline constexpr UiTextRef kMergeQuestionText{"NoForm", "Message", 24};
inline constexpr UiTextRef kMergeQuestionTailText{"NoForm", "Message", 25};
// The backup before emptying failed: nothing was emptied (path after it).
inline constexpr UiTextRef kZeroizeBackupFailedText{"NoForm", "Message", 34};
// The emptied database could not be written (path after it).
inline constexpr UiTextRef kDatabaseWriteFailedText{"NoForm", "Message", 35};
// The load's copy of the database it replaced could not be written: nothing
// was loaded (path after it).
inline constexpr UiTextRef kLoadBackupFailedText{"NoForm", "ImportDetails", 33};
// After a load: where the database it replaced was kept (path after it).
inline constexpr UiTextRef kLoadBackupWrittenText{"NoForm", "ImportSafetyTexts", 1};
inline constexpr UiTextRef kReloadDoneText{"NoForm", "Message", 48};
inline constexpr UiTextRef kReloadFailedText{"NoForm", "Message", 49};
inline constexpr UiTextRef kReloadStudentsQuestionText{"NoForm", "Message", 74};

} // namespace zembrik
