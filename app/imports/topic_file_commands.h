#pragma once
// The Topics tab's file commands: a topic tree to a workbook and back (from
// a sheet or a tab-separated text), topic lists under a course or a grade,
// and course lists into the tree. Each asks first, shows the hourglass while
// it works and ends with a status text; a bad file changes nothing and the
// status names the file, the row or line, the column and the reason. The tab
// lends its views through the host. UI thread only.

#include "imports/topic_import_result.h"

#include <QObject>
#include <QString>

#include <ctime>
#include <filesystem>
#include <functional>

class QWidget;

namespace zembrik {

struct TopicTree;

struct TopicFileHost {
    QWidget* parent = nullptr; // dialogs' parent; the dialog filters hang below it
    std::filesystem::path workFolder, logFolder;
    std::function<void(const QString&)> showStatus;
    std::function<TopicTree*()> currentTree;
    std::function<Topic*()> selectedNode;
    // A new tree named after the next tree id, made current and shown.
    std::function<TopicTree*()> createTree;
    // The grade filter and the tree view anew from the current tree.
    std::function<void()> refillTree;
    // The selected entry's children anew, and the entry expanded one level.
    std::function<void()> refillSelected;
    std::function<std::tm()> localTime;
};

class TopicFileCommands : public QObject {
    Q_OBJECT
public:
    explicit TopicFileCommands(TopicFileHost host, QObject* parent = nullptr);

    // 0 without a tree, 1 when the workbook was written (opened or not), 3
    // after a failure.
    int ExportTopicTreeToNativeExcel(const TopicTree* tree);
    // 1 when the file was read (also without its columns), 3 after an error;
    // the status says which.
    int LoadTopicTreeFromNativeExcel(const QString& path, TopicTree* tree);
    int LoadTopicTreeFromUnicodeText(const QString& path, TopicTree* tree);
    int LoadTopicInfo(const QString& path, Topic* node);
    int LoadTopicInfoFromNativeExcel(const QString& path, Topic* node);
    int LoadTopicInfoFromNativeExcelAllGrades(const QString& path, Topic* node);
    int LoadCourseInfo(const QString& path, TopicTree* tree);
    int LoadCourseInfoFromNativeExcel(const QString& path, TopicTree* tree);

    // The last status text shown.
    const QString& lastStatus() const { return lastStatus_; }

public slots:
    void ExportTopicTreeToExcelBtnClick();
    void LoadTopicTreeFromNativeExcelBtnClick();
    void LoadTopicTreeFromNativeExcelSelClick();
    void LoadTopicTreeTextFileBtnClick();
    void LoadTopicInfoFromTextClick();
    void LoadTopicInfoFromExcelClick();
    void LoadTopicInfoFromExcelAllGradeClick();
    void LoadCourseInfoFromExcelClick();
    void LoadCourseInfoFromTextClick();

private:
    QString Choose(const char* dialogName);
    bool AskReplace(const QString& path);
    int Finish(const QString& path, const TopicImport& read, bool sheet);
    void RunTopicList(const char* dialogName, int variant);
    void RunCourseList(const char* dialogName, bool sheet);
    void RunTreeImport(const char* dialogName, bool sheet, bool createWhenNone);
    void Show(const QString& text);

    TopicFileHost host_;
    QString lastStatus_;
};

} // namespace zembrik
