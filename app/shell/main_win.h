#pragma once
// The main window: its tabs, menu, status bar, timers and list grids, its
// creation, show, resize and close. The lists' contents and most handlers
// come with their own windows.

#include "session/main_win_state.h"
#include "shell/main_win_hooks.h"
#include "shell/main_win_scanner.h"
#include "shell/user_rights.h"

#include "model/store_secrets.h"
#include "model/usage_statistics.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <string>

class QStatusBar;
class QTabWidget;
class QTimer;
class QAction;
class QMenu;
class QComboBox;

namespace zembrik {

class AboutForm;
class CameraReading;
class CellGridView;
class DatabaseMenu;
class CatalogueLists;
class OwnExamLists;
class OwnSchoolLists;
class TopicsTab;
class FormsTab;
class MyFormsTab;
class OurFormsTab;
class HavremontFormsTab;
class ReportsController;
class ServiceReload;
class ServiceUploads;
class OwnExamActions;
struct UploadContext;
class ServiceStats;
class TopicTreeUploads;
class StudentViewForm;
struct CoefficientTables;
struct User;

class MainWin : public QMainWindow {
    Q_OBJECT
public:
    // Creates the engine's camera and scanner handles, which live until the
    // window is destroyed.
    explicit MainWin(const std::filesystem::path& workFolder, QWidget* parent = nullptr);
    ~MainWin() override;

    MainWinState state;

    // Set by the login: whether ZembrikData.xml was read whole this run. A
    // database that was not read is written only when the file is missing.
    bool databaseLoaded = false;
    StoreSecrets secrets = DefaultStoreSecrets();
    // Called when the close goes ahead (the login dialog closes then).
    std::function<void()> onClosed;
    // The logged-in user (the login dialog's); null before a login. A school
    // file or roster import moves it to the own school.
    User* loggedInUser = nullptr;
    MainWinListHooks listHooks;

    CellGridView* grid(std::string_view name) const;
    QTabWidget* tabs() const { return TabsPageControl; }
    QStatusBar* statusBar1() const { return StatusBar1; }
    QTimer* timer(std::string_view name) const;
    const std::filesystem::path& unreadableFile() const { return unreadableFile_; }

    // The catalogue lists of the Exams and Scans tabs (ClearDatabaseLists,
    // FillSchoolSelectors and the list refreshes).
    CatalogueLists& catalogueLists() const { return *lists_; }
    // The own exam lists of the My Exams tab.
    OwnExamLists& ownExamLists() const { return *ownExams_; }
    // The own school's lists of the My School tab.
    OwnSchoolLists& ownSchoolLists() const { return *ownSchool_; }
    // The Topics tab.
    TopicsTab& topicsTab() const { return *topics_; }
    // The Forms tab: the answer-sheet models and their PDF run.
    FormsTab& formsTab() const { return *forms_; }
    MyFormsTab& myFormsTab() const { return *myForms_; }
    OurFormsTab& ourFormsTab() const { return *ourForms_; }
    HavremontFormsTab& havremontFormsTab() const { return *havremontForms_; }
    // Camera reading on the Scans and Settings tabs.
    CameraReading& cameraReading() const { return *reading_; }
    // The Scanner tab and the PDF options dialog.
    const MainWinScanner& scanner() const { return scanner_; }
    // The Reports tab: its page, buttons and the report timer's dispatch.
    ReportsController& reports() const { return *reports_; }
    // The in-class evaluation's window, made at start and kept for the run.
    StudentViewForm& studentView() const { return *studentView_; }
    // After a login: the user and the scoring tables go to the lists, which
    // are filled for them.
    void FillListsAfterLogin(const User& user, const CoefficientTables* tables);

    void SetListColumnTitles();
    void ApplyTexts();
    void ShowStatus(const QString& text);
    // Saves ZembrikData.xml if this run may write it; true when written.
    bool SaveDatabaseXml();
    // Writes Topics.xml (close and logout); nothing when there are no trees.
    void SaveTopicsXml();
    // Logout: saves first, then empties the window and frees the lists; a
    // close after it writes nothing.
    void ResetForLogout();
    // The open exam editors and roster dialogs: those with changes ask about
    // them (store, drop or stay), all of them or only the changed ones
    // close. False when one stays open.
    enum class EditorsToClose { Changed, All };
    bool CloseEditors(EditorsToClose which);
    // Fits the window to the logged-in user: rights, selectors, exam lists.
    void ApplyUserRights();
    // Applies the last rights again, to controls placed since.
    void ApplyStoredRights();
    // After the database lists were replaced: no selection, empty views.
    void ResetSelectionsAndViews();
    DatabaseMenu* databaseMenu() const { return databaseMenu_; }
    // The reload of all service data, with the window's ResultsHTTP client.
    ServiceReload* serviceReload() const { return serviceReload_; }
    AboutForm* aboutForm() const { return aboutForm_; }
    // The results uploads of both exam lists.
    ServiceUploads* serviceUploads() const { return uploads_; }
    // The Topics tab's send, lock and withdrawal.
    TopicTreeUploads* topicTreeUploads() const { return topicUploads_; }
    // The own exams' upload and their publish, lock and share toggles, and
    // the catalogue exam's publish toggle.
    OwnExamActions* ownExamActions() const { return ownActions_; }
    // The usage statistics upload; started at the window's and main tabs'
    // shows and after a folder run, ended at exit.
    ServiceStats* serviceStats() const { return stats_; }
    int StartSendStatsThread();
    // The scanner reading's counters, which the statistics report.
    ReadingCounters readingCounters;
    // Refills the two downloaded-form selects from DownloadedForms().
    void FillDownloadedFormSelects();
    QComboBox* HavremontFormSelect = nullptr;
    QComboBox* OurFormSelect = nullptr;
    // The column rule applied to the grids for the current width.
    void FormResize();
    int LayoutWidth = 0;
    int LayoutHeight = 0;

public slots:
    void ExitProgClick();
    void AboutProgClick();
    void TabShown(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildTabs();
    void BuildMenu();
    void BuildTimers();
    void BuildReportsTab();
    void BuildFormsTab();
    void PrepareGrids();
    void BuildServiceUploads();
    void BuildTopicTreeUploads();
    void BuildOwnExamActions();
    UploadContext CurrentUploadContext() const;
    CellGridView* AddGrid(QWidget* parent, std::string_view name);

    QTabWidget* TabsPageControl = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::map<std::string, CellGridView*, std::less<>> grids_;
    CatalogueLists* lists_ = nullptr;
    OwnExamLists* ownExams_ = nullptr;
    OwnSchoolLists* ownSchool_ = nullptr;
    TopicsTab* topics_ = nullptr;
    FormsTab* forms_ = nullptr;
    MyFormsTab* myForms_ = nullptr;
    OurFormsTab* ourForms_ = nullptr;
    HavremontFormsTab* havremontForms_ = nullptr;
    CameraReading* reading_ = nullptr;
    MainWinScanner scanner_;
    ReportsController* reports_ = nullptr;
    StudentViewForm* studentView_ = nullptr;
    const CoefficientTables* scoringTables_ = nullptr;
    std::map<std::string, QTimer*, std::less<>> timers_;
    std::filesystem::path unreadableFile_;
    bool listsFreed_ = false;
    UserRights rights_;
    DatabaseMenu* databaseMenu_ = nullptr;
    ServiceReload* serviceReload_ = nullptr;
    ServiceUploads* uploads_ = nullptr;
    OwnExamActions* ownActions_ = nullptr;
    ServiceStats* stats_ = nullptr;
    TopicTreeUploads* topicUploads_ = nullptr;
    AboutForm* aboutForm_ = nullptr;
};

} // namespace zembrik
