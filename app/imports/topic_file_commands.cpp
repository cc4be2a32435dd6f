/*
 * Connects the topic and course buttons to the loaders and the workbook writer. A click handler
 * goes through one of the Run functions, which choose the file, ask for consent, call a load
 * routine and let the host refill its view. The load routines pass what was read to Finish, which
 * turns it into a status text and a return code. The host supplies the current tree, the selected
 * node and the refill callbacks, which are called without a check, while its parent window, status
 * callback and clock may be absent.
 */
#include "imports/topic_file_commands.h"

#include "imports/exam_file_texts.h"
#include "imports/topic_list_import.h"
#include "imports/topic_tree_table.h"
#include "imports/written_workbook.h"

#include "model/message_texts.h"
#include "model/number_text.h"
#include "model/topic_trees.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_dialog_filter.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "platform/wait_cursor.h"

#include <QWidget>

#include <memory>

namespace zembrik {
namespace {

constexpr UiTextRef kTopicTreeFileNameText{"NoForm", "ExcelFileNames", 0};
constexpr UiTextRef kTopicListQuestionText{"NoForm", "Message", 65, "ss"};
constexpr UiTextRef kNoColumnsText{"NoForm", "ImportDetails", 16};
constexpr UiTextRef kMissingFieldText{"NoForm", "ImportDetails", 18};
constexpr UiTextRef kBlankLineText{"NoForm", "ImportDetails", 19};
constexpr UiTextRef kSheetCountText{"NoForm", "ImportDetails", 20};
constexpr UiTextRef kTopicsReadSkippedText{"NoForm", "ImportDetails", 36, "dd"};
// Where a fourth value is given, it matches what is passed to FormatUiText, in order: "ds" stands
// for a row number and then a text.
constexpr UiTextRef kRowFaultText{"NoForm", "ImportDetails", 38, "ds"};

QString Text(const UiTextRef& ref) { return toQString(GetText(ref)); }

std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toStdU16String()); }

std::tm LocalNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, where localtime would return a buffer shared by the
    // whole process.
    localtime_r(&t, &local);
    return local;
}

// Serves only the problems that Detail does not answer itself; whatever is not named here is
// reported as a number that is too large.
UiTextRef ReasonOf(TopicImportProblem p)
{
    switch (p) {
    case TopicImportProblem::GradeEmpty:
        return kGradeEmptyText;
    case TopicImportProblem::GradeNotWhole:
        return kGradeNotWholeText;
    case TopicImportProblem::MissingField:
        return kMissingFieldText;
    default:
        return kNumberTooLargeText;
    }
}

QString Detail(const TopicImport& read, bool sheet)
{
    // The problems answered in this switch have no column to point at. The rest leave it by
    // `default` and are reported with row, column and reason.
    switch (read.problem) {
    case TopicImportProblem::Unreadable:
        return Text(kFileUnreadableText);
    case TopicImportProblem::NotWorkbook:
        return Text(kNotWorkbookText);
    case TopicImportProblem::SheetCountDiffers:
        return Text(kSheetCountText);
    case TopicImportProblem::NoNodeIdLeft:
        return Text(kNoTopicIdLeftText);
    case TopicImportProblem::BlankLine:
        return toQString(FormatUiText(GetText(kLineFaultText), {std::int64_t{read.row}, GetText(kBlankLineText)}));
    default:
        break;
    }
    const std::u16string reason = GetText(ReasonOf(read.problem));
    // `column` means sheet letters here but a field in the text form, whose message therefore also
    // gets the column's title.
    if (sheet)
        return toQString(FormatUiText(GetText(kSheetRowFaultText), {std::int64_t{read.row}, read.column, reason}));
    return toQString(
        FormatUiText(GetText(kTextLineFaultText), {std::int64_t{read.row}, read.column, read.title, reason}));
}

// "n topics were read and m rows were skipped: Line 5: ..." or nothing.
QString SkippedNote(const TopicImport& read, bool sheet)
{
    if (read.skipped.empty()) return {};
    // The first number is the nodes added, the second the skipped rows; the rows themselves
    // follow, parted by "; ".
    QString note =
        toQString(FormatUiText(GetText(kTopicsReadSkippedText),
                               {std::int64_t{read.nodesAdded}, static_cast<std::int64_t>(read.skipped.size())}));
    for (std::size_t i = 0; i < read.skipped.size(); ++i) {
        const SkippedTopicRow& row = read.skipped[i];
        note += QLatin1String(i == 0 ? " " : "; ");
        // A skipped row has one of two reasons: it was blank, or else its grade was empty.
        note += toQString(FormatUiText(GetText(sheet ? kRowFaultText : kLineFaultText),
                                       {std::int64_t{row.row}, GetText(row.blank ? kBlankLineText : kGradeEmptyText)}));
    }
    return note;
}

// `name` becomes the Qt object name by which Choose finds the filter again, so it must equal the
// name the handlers pass. `filter` is UTF-8 and holds Turkish letters.
struct DialogSpec {
    const char* name;
    const char* filter;
};
constexpr DialogSpec kDialogs[] = {{"ExcelFileOpen", "Excel Dosyaları|*.xls;*.xlsx"},
                                   {"OptikFileOpen", "Optik okuyucu dosyaları|*.txt"}};

// The kind of file RunTopicList reads: the text form, a sheet, or a sheet that covers all courses.
enum TopicListVariant { kTextList, kSheetList, kAllCourses };

} // namespace

TopicFileCommands::TopicFileCommands(TopicFileHost host, QObject* parent) : QObject(parent), host_(std::move(host))
{
    setObjectName(QStringLiteral("TopicFileCommands"));
    // The default makes host_.localTime callable without a check when the export names its file.
    if (!host_.localTime) host_.localTime = LocalNow;
    for (const DialogSpec& d : kDialogs) {
        // The exam commands may have made the same dialogs already.
        if (host_.parent == nullptr || host_.parent->findChild<FileDialogFilter*>(QLatin1String(d.name)) != nullptr)
            continue;
        // Made as a child of the host's window, because Choose looks for it among the children of
        // that window.
        auto* filter = new FileDialogFilter(host_.parent);
        filter->setObjectName(QLatin1String(d.name));
        filter->setFilter(ToQtFileFilter(QString::fromUtf8(d.filter)));
    }
}

void TopicFileCommands::Show(const QString& text)
{
    // Kept even when the host shows no status, so the last message is there in both cases.
    lastStatus_ = text;
    if (host_.showStatus) host_.showStatus(text);
}

QString TopicFileCommands::Choose(const char* dialogName)
{
    // Without a parent window or a filter of that name the text stays empty and the dialog opens
    // unfiltered. An empty path as result is what the callers take as no choice.
    QString filter;
    if (host_.parent != nullptr)
        if (const auto* f = host_.parent->findChild<FileDialogFilter*>(QLatin1String(dialogName))) filter = f->filter();
    return AppDialogs().chooseOpenFile(host_.parent, {}, QString::fromStdU16String(host_.workFolder.u16string()),
                                       filter);
}

bool TopicFileCommands::AskReplace(const QString& path)
{
    const QString question = toQString(ReplaceRecordsQuestion(toU16(path)));
    return AppDialogs().askYesNo(host_.parent, question, Text(kQuestionCaptionText));
}

// Reports the outcome of a load and gives its code: 3 when the file was refused, 1 otherwise. A
// file without the expected headings also returns 1, though its message says that reading failed,
// so the code alone does not tell that topics were read.
int TopicFileCommands::Finish(const QString& path, const TopicImport& read, bool sheet)
{
    if (!read.ok()) {
        Show(path + Text(kExamFileReadFailedText) + QLatin1Char(' ') + Detail(read, sheet));
        return 3;
    }
    if (!read.headerFound)
        Show(path + Text(kExamFileReadFailedText) + QLatin1Char(' ') + Text(kNoColumnsText));
    else {
        QString status = path + Text(read.nodesAdded == 0 ? kNothingFoundText : kExamFileLoadedText);
        // Rows that were passed over do not make the load fail; they are only added to the status
        // text.
        if (const QString note = SkippedNote(read, sheet); !note.isEmpty()) status += QLatin1Char(' ') + note;
        Show(status);
    }
    return 1;
}

// ---- the routines ----

int TopicFileCommands::ExportTopicTreeToNativeExcel(const TopicTree* tree)
{
    // Without a tree no file is written and no status shown; the result is 0.
    if (tree == nullptr) return 0;
    const TopicTreeExport written = WriteTopicTreeWorkbook(
        *tree, LoadTopicTableTexts(), GetText(kTopicTreeFileNameText), host_.logFolder, host_.localTime());
    return ShowWrittenWorkbook(written.written, written.path, host_.parent, [this](const QString& s) { Show(s); });
}

int TopicFileCommands::LoadTopicTreeFromNativeExcel(const QString& path, TopicTree* tree)
{
    // The last argument tells Finish to word faults for a sheet; the text loaders pass false.
    return Finish(path, LoadTopicTreeFromSheet(PathOf(path), tree, LoadTopicTableTexts(), TopicTreeLoad::Replace),
                  true);
}

int TopicFileCommands::LoadTopicTreeFromUnicodeText(const QString& path, TopicTree* tree)
{
    return Finish(path, LoadTopicTreeFromText(PathOf(path), tree, LoadTopicTableTexts(), TopicTreeLoad::Replace),
                  false);
}

int TopicFileCommands::LoadTopicInfo(const QString& path, Topic* node)
{
    // The namespace is needed: inside the class the plain name finds this member and hides the
    // free function.
    return Finish(path, zembrik::LoadTopicInfo(PathOf(path), host_.currentTree(), node, LoadTopicTableTexts()), false);
}

int TopicFileCommands::LoadTopicInfoFromNativeExcel(const QString& path, Topic* node)
{
    return Finish(path, LoadTopicInfoFromSheet(PathOf(path), host_.currentTree(), node, LoadTopicTableTexts()), true);
}

int TopicFileCommands::LoadTopicInfoFromNativeExcelAllGrades(const QString& path, Topic* node)
{
    return Finish(path, LoadTopicInfoAllCourses(PathOf(path), host_.currentTree(), node, LoadTopicTableTexts()), true);
}

int TopicFileCommands::LoadCourseInfo(const QString& path, TopicTree* tree)
{
    // Qualified for the same reason as in LoadTopicInfo.
    return Finish(path, zembrik::LoadCourseInfo(PathOf(path), tree, LoadTopicTableTexts()), false);
}

int TopicFileCommands::LoadCourseInfoFromNativeExcel(const QString& path, TopicTree* tree)
{
    return Finish(path, LoadCourseInfoFromSheet(PathOf(path), tree, LoadTopicTableTexts()), true);
}

// ---- the handlers ----

void TopicFileCommands::ExportTopicTreeToExcelBtnClick()
{
    WaitCursor wait;
    (void)ExportTopicTreeToNativeExcel(host_.currentTree());
}

// Replaces the current tree from a file, or, if there is none and `createWhenNone` is set, fills a
// new one. The dialogs come before the wait cursor, which then lasts until the function returns.
void TopicFileCommands::RunTreeImport(const char* dialogName, bool sheet, bool createWhenNone)
{
    const QString path = Choose(dialogName);
    if (path.isEmpty() || !AskReplace(path)) return;
    WaitCursor wait;
    TopicTree* current = host_.currentTree();
    if (current != nullptr) {
        (void)(sheet ? LoadTopicTreeFromNativeExcel(path, current) : LoadTopicTreeFromUnicodeText(path, current));
        // Refilled whatever the load returned, so the view shows the tree as the loader left it.
        host_.refillTree();
        return;
    }
    if (!createWhenNone) return;
    // The new tree is made only when its file was read.
    std::unique_ptr<TopicTree, void (*)(TopicTree*)> fresh(NewTopicTree(), FreeTopicTree);
    // `sheet` is not looked at here: the one handler that sets `createWhenNone` reads a sheet.
    if (LoadTopicTreeFromNativeExcel(path, fresh.get()) != 1) return;
    TopicTree* made = host_.createTree();
    while (Topic* root = fresh->firstRoot) {
        // Each root is unhooked from `fresh` before it is appended to the other tree. `next` has
        // to be read first, since the append may relink the root, and a root left in both trees
        // would be freed along with `fresh`.
        fresh->firstRoot = root->next;
        AppendTopicRoot(made, root);
    }
    // The loop empties only firstRoot; lastRoot would still point at a node that now belongs to
    // the other tree.
    fresh->lastRoot = nullptr;
    host_.refillTree();
}

void TopicFileCommands::LoadTopicTreeFromNativeExcelBtnClick() { RunTreeImport("ExcelFileOpen", true, true); }
void TopicFileCommands::LoadTopicTreeFromNativeExcelSelClick() { RunTreeImport("ExcelFileOpen", true, false); }
void TopicFileCommands::LoadTopicTreeTextFileBtnClick() { RunTreeImport("OptikFileOpen", false, false); }

// Loads a topic list for the selected node. Node and tree are checked before the file dialog, so
// without them the click does nothing.
void TopicFileCommands::RunTopicList(const char* dialogName, int variant)
{
    Topic* node = host_.selectedNode();
    if (node == nullptr || host_.currentTree() == nullptr) return;
    const QString path = Choose(dialogName);
    if (path.isEmpty()) return;
    // The question names both the file and the node's description, so the user sees which topic is
    // affected.
    const QString question = toQString(FormatUiText(GetText(kTopicListQuestionText), {toU16(path), node->Desc.str()}));
    if (!AppDialogs().askYesNo(host_.parent, question, Text(kQuestionCaptionText))) return;
    WaitCursor wait;
    switch (variant) {
    case kTextList:
        (void)LoadTopicInfo(path, node);
        break;
    case kSheetList:
        (void)LoadTopicInfoFromNativeExcel(path, node);
        break;
    default:
        (void)LoadTopicInfoFromNativeExcelAllGrades(path, node);
        break;
    }
    // Only the selected part is refilled here, where the tree and course imports refill the whole
    // tree.
    host_.refillSelected();
}

void TopicFileCommands::LoadTopicInfoFromTextClick() { RunTopicList("OptikFileOpen", kTextList); }
void TopicFileCommands::LoadTopicInfoFromExcelClick() { RunTopicList("ExcelFileOpen", kSheetList); }
void TopicFileCommands::LoadTopicInfoFromExcelAllGradeClick() { RunTopicList("ExcelFileOpen", kAllCourses); }

void TopicFileCommands::RunCourseList(const char* dialogName, bool sheet)
{
    const QString path = Choose(dialogName);
    if (path.isEmpty() || !AskReplace(path)) return;
    WaitCursor wait;
    TopicTree* tree = host_.currentTree();
    // A course list needs a tree that exists already; unlike RunTreeImport, this creates none.
    if (tree == nullptr) return;
    (void)(sheet ? LoadCourseInfoFromNativeExcel(path, tree) : LoadCourseInfo(path, tree));
    host_.refillTree();
}

void TopicFileCommands::LoadCourseInfoFromExcelClick() { RunCourseList("ExcelFileOpen", true); }
void TopicFileCommands::LoadCourseInfoFromTextClick() { RunCourseList("OptikFileOpen", false); }

} // namespace zembrik
