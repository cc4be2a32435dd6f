/*
 * Writes a topic tree as a worksheet and builds one back from a sheet or from tab-separated lines.
 * Both readers find the columns, turn each row into the same array of texts and hand it to
 * ApplyRow, which places the node by its written level or else by its type text. What one row
 * leaves for the next, the last node of each level above all, is kept in Remembered. New nodes
 * gather in a TopicStage and reach the tree only in Link, after the last row, so a reader that
 * returns early leaves the tree as it was.
 */
#include "imports/topic_tree_table.h"

#include "imports/exam_export.h"
#include "imports/exam_table.h"
#include "imports/utf16_lines.h"

#include "model/number_text.h"
#include "model/topic_trees.h"
#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"

#include <algorithm>
#include <array>

namespace zembrik {
namespace {

// Characters kept of each column, in TopicColumn order.
constexpr std::array<std::size_t, kTopicColumns> kWidths{19, 19, 49, 49, 49, 199, 19, 19, 599, 599};
// A table that lacks one of these is not read at all. The other four columns may be absent, and
// their texts then stay empty.
constexpr TopicColumn kNeeded[] = {kNodeIdColumn, kGradeColumn, kLevel1Column, kLevel2Column, kTypeColumn, kNameColumn};
constexpr int kTextHeaderLines = 21;

// Written columns, from 1; the tree's own two come after the ten.
enum : int {
    // This order is not that of TopicColumn: it has to agree with the title numbers listed in
    // BuildTopicTreeWorkbook. Readers find columns by title, so the two orders need not match.
    kIdCol = 1,
    kGradeCol,
    kLevel1Col,
    kLevel2Col,
    kAltIdCol,
    kShortCol,
    kTypeCol,
    kCol16,
    kNameCol,
    kCol18,
    kLevelCol,
    kStoredTypeCol
};
constexpr std::size_t kLevelWidth = 9;
// Taken from the field itself, so the limit follows when the field's capacity changes.
constexpr std::size_t kStoredTypeWidth = decltype(Topic::altType)::capacity;

using RowTexts = std::array<std::u16string, kTopicColumns>;

// The tree's own columns of a row: the level ("" when the table has none)
// and the type as the tree holds it.
struct TreeTexts {
    std::u16string level;
    std::u16string storedType;
};

// Carried from row to row, since a row names its place only by grade, course text and type or
// level. The pointers are to staged nodes, and a null entry means that no node of that level can
// be a parent now.
struct Remembered {
    int lastGrade = -1;
    std::u16string level2Text;
    Topic* level[kTopicLevels + 1] = {}; // 1 to 7
};

void SetGradeProblem(TopicImport& out, GradeProblem problem)
{
    out.problem =
        problem == GradeProblem::NotWhole ? TopicImportProblem::GradeNotWhole : TopicImportProblem::GradeOutOfRange;
}

// Builds the row's nodes; false (with `out` filled but for the place) after a
// grade that cannot be read.
bool ApplyTreeRow(const RowTexts& f, const TopicTableTexts& texts, TopicStage& stage, Remembered& m, TopicImport& out)
{
    const std::u16string& type = f[kTypeColumn];
    auto has = [&](int title) {
        const std::u16string& t = texts.title(title);
        return !t.empty() && type.find(t) != std::u16string::npos;
    };
    // A type that contains none of the four titles makes no node. This comes before the grade is
    // read, so an unreadable grade in such a row doesn't stop the import.
    if (!has(19) && !has(20) && !has(21) && !has(22)) return true;
    const GradeRead grade = GradeFromTableText(f[kGradeColumn], texts.words);
    if (!grade.ok()) {
        SetGradeProblem(out, grade.problem);
        return false;
    }
    const std::u16string level2 = TrimTopicText(f[kLevel2Column]);
    // Compared only with the grade of the row before that counted, so the grades 5, 6, 5 make
    // three first-level nodes. Rows of one grade have to stand together to share a node.
    if (grade.code != m.lastGrade) {
        Topic* root = stage.add(stage.holder(), stage.takeId());
        root->Grade = grade.code;
        root->Desc = f[kLevel1Column];
        m.level[1] = root;
        m.lastGrade = grade.code;
        // Without this, a course text equal to the last one would pass for the course under the
        // previous first-level node.
        m.level2Text.clear();
    }
    // A changed course text starts a new second-level node. It takes a fresh id, as the row's id
    // belongs to the deeper node that is added below.
    if (level2 != m.level2Text && m.level[1] != nullptr) {
        Topic* course = stage.add(m.level[1], stage.takeId());
        course->Grade = grade.code;
        course->Desc = level2;
        m.level[2] = course;
        m.level2Text = level2;
    }
    Topic* parent = nullptr;
    int remember = 0;
    // Titles 19 to 22 stand for levels 3 to 6, and the first test that holds decides, so a type
    // containing both 19 and 20 counts as 20. For rows typed 19, 21, 20, 22, the 21 goes under the
    // 19 as there is no level 4 yet; the 20 goes under the 19 and clears level 5; the 22 then goes
    // under the 20.
    if (has(20)) {
        parent = m.level[3];
        remember = 4;
        m.level[5] = nullptr;
    } else if (has(19)) {
        parent = m.level[2];
        remember = 3;
        // The nodes below the former level 3 are forgotten, or the next row of title 21 or 22
        // would be put under them.
        if (parent != nullptr) m.level[4] = m.level[5] = nullptr;
    } else if (has(21)) {
        parent = m.level[4] != nullptr ? m.level[4] : m.level[3];
        remember = 5;
    } else {
        // The deepest node at hand becomes the parent. `remember` stays 0, so a node of title 22
        // never becomes a parent itself in this way of reading.
        parent = m.level[5] != nullptr ? m.level[5] : (m.level[4] != nullptr ? m.level[4] : m.level[3]);
    }
    if (parent == nullptr) return true; // no possible parent: no node
    Topic* node = stage.add(parent, ParseIntLenient(f[kNodeIdColumn]));
    node->altID = ParseIntLenient(f[kAltIdColumn]);
    node->Grade = grade.code;
    node->Code = f[kShortTextColumn];
    node->Desc = TrimTopicText(f[kNameColumn]);
    node->altType = type;
    if (remember != 0) m.level[remember] = node;
    return true;
}

// A row of a table with the tree's own columns: the node goes under the
// last node of the level above it, with its id, name and type as written, so
// that the tree comes back as it was. A row without a level from 1 to 7
// falls back to the type text. False after a grade that cannot be read.
bool ApplyRow(const RowTexts& f, const TreeTexts& own, const TopicTableTexts& texts, TopicStage& stage, Remembered& m,
              TopicImport& out)
{
    // Level 0 stands for no level given and leads to the type text, as does a number outside the
    // range.
    const int level = own.level.empty() ? 0 : ParseIntLenient(own.level);
    if (level < 1 || level > kTopicLevels) return ApplyTreeRow(f, texts, stage, m, out);
    const GradeRead grade = GradeFromTableText(f[kGradeColumn], texts.words);
    if (!grade.ok()) {
        SetGradeProblem(out, grade.problem);
        return false;
    }
    // The first level hangs under the stage's holder; any other level needs the node directly
    // above it, with no stepping up to a higher one as the type text reading does.
    Topic* parent = level == 1 ? stage.holder() : m.level[level - 1];
    if (parent == nullptr) return true; // no node above it: no node
    const bool idGiven = !TrimTopicText(f[kNodeIdColumn]).empty();
    // Levels 1 and 2 may come without an id and then take a fresh one. Deeper rows use the id
    // column as it is.
    Topic* node = stage.add(parent, idGiven || level > 2 ? ParseIntLenient(f[kNodeIdColumn]) : stage.takeId());
    node->altID = ParseIntLenient(f[kAltIdColumn]);
    // Below the first level the grade comes from the parent, so a whole branch keeps its
    // first-level node's grade. The row's own grade must still be readable.
    node->Grade = level == 1 ? grade.code : parent->Grade;
    node->Code = f[kShortTextColumn];
    const std::u16string& name = f[kNameColumn];
    // An empty name on levels 1 and 2 is replaced by the text of that level's own column.
    node->Desc = !name.empty() || level > 2 ? name : (level == 1 ? f[kLevel1Column] : f[kLevel2Column]);
    node->altType = own.storedType;
    m.level[level] = node;
    // Deeper nodes belong to the branch just left. After a level 3 row, entries 4 to 7 are
    // cleared, so a level 5 row coming next finds no parent and makes no node.
    std::fill(std::begin(m.level) + level + 1, std::end(m.level), nullptr);
    // Keeps the grade and course text in step with the nodes, so that a following row without a
    // level, read by its type text, continues under them instead of starting new ones.
    if (level == 1) {
        m.lastGrade = grade.code;
        m.level2Text.clear();
    } else if (level == 2) {
        m.level2Text = TrimTopicText(node->Desc.view());
    }
    return true;
}

// Looks at the ten columns only; a row with nothing but a level or stored type counts as blank.
bool BlankRow(const RowTexts& f)
{
    return std::all_of(f.begin(), f.end(), [](const std::u16string& t) { return TrimTopicText(t).empty(); });
}

// The staged nodes into the tree, in place of its own ones with Replace.
TopicImport Link(TopicImport out, TopicStage& stage, TopicTree* tree, TopicTreeLoad mode)
{
    out.nodesAdded = stage.added();
    // Checked before the tree is touched, so running out of ids costs none of its nodes.
    if (stage.outOfIds()) return NoNodeIdLeft(out);
    if (mode == TopicTreeLoad::Replace) {
        if (out.nodesAdded == 0) return out; // nothing read: the tree stays
        while (tree->firstRoot != nullptr) RemoveTopicNode(tree, tree->firstRoot);
    }
    stage.linkAsRoots(tree);
    return out;
}

} // namespace

std::u16string TopicGradeText(int code, const TopicTableTexts& texts) { return GradeText(code, texts.words); }

int BuildTopicTreeWorkbook(Workbook& book, const TopicTree& tree, const TopicTableTexts& texts)
{
    Worksheet& sheet = book.addWorksheet();
    (void)sheet.setName(tree.ItemName.view()); // a name the workbook refuses leaves its own
    for (int c = 0; c < 10; ++c)
        sheet.cell(1, c + 1).setText(texts.title(std::array{23, 24, 11, 12, 13, 14, 15, 16, 17, 18}[c]));
    // With the tree's own columns every node has a row that names its level,
    // id, name and type as the tree holds them, so the table reads back into
    // the tree it came from. Readers of the ten columns pass over these rows
    // (their type names no level) and read the others as before.
    const bool own = !texts.levelTitle.empty() && !texts.storedTypeTitle.empty();
    // Both titles or neither: the sheet reader and the line reader also use the level only when
    // the stored type column is there.
    if (own) {
        sheet.cell(1, kLevelCol).setText(texts.levelTitle);
        sheet.cell(1, kStoredTypeCol).setText(texts.storedTypeTitle);
    }
    auto ownCells = [&](int row, const Topic* n, int level) {
        if (!own) return;
        // The first two levels get their id and name here because `head` writes only grade and
        // level texts. Deeper nodes have theirs written by the walk below.
        if (level <= 2) {
            sheet.cell(row, kIdCol).setInteger(n->ID);
            if (n->altID != 0) sheet.cell(row, kAltIdCol).setInteger(n->altID);
            sheet.cell(row, kNameCol).setText(n->Desc.view());
        }
        sheet.cell(row, kLevelCol).setInteger(level);
        if (!n->altType.view().empty()) sheet.cell(row, kStoredTypeCol).setText(n->altType.view());
    };
    int row = 2;
    for (const Topic* root = tree.firstRoot; root != nullptr; root = root->next) {
        const std::u16string grade = TopicGradeText(root->Grade, texts);
        auto head = [&](const Topic* course) {
            sheet.cell(row, kGradeCol).setText(grade);
            sheet.cell(row, kLevel1Col).setText(root->Desc.view());
            if (course != nullptr) sheet.cell(row, kLevel2Col).setText(course->Desc.view());
        };
        // Without the tree's own columns, a first-level node that has courses gets no row, as its
        // text stands in each of their rows. One without children still needs a row, or it would
        // be missing from the table.
        if (root->firstChild == nullptr || own) {
            head(nullptr);
            ownCells(row, root, 1);
            ++row;
        }
        for (Topic* course = root->firstChild; course != nullptr; course = course->next) {
            // The same rule for a course: a row of its own when it has no children, or when every
            // node gets one.
            if (course->firstChild == nullptr || own) {
                head(course);
                ownCells(row, course, 2);
                ++row;
            }
            if (course->firstChild == nullptr) continue;
            WalkTopicNodes(course->firstChild, false, [&](Topic* n, int depth) {
                // The walk starts below the two upper levels, so depth 1 is level 3.
                const int level = depth + 2;
                head(course);
                sheet.cell(row, kIdCol).setInteger(n->ID);
                if (n->altID != 0) sheet.cell(row, kAltIdCol).setInteger(n->altID);
                sheet.cell(row, kNameCol).setText(n->Desc.view());
                // A node without a type gets the title of its level, from 19 for level 3 to 22 for
                // level 6, the same titles by which ApplyTreeRow places a row. On level 7 the cell
                // stays empty.
                if (!n->altType.view().empty())
                    sheet.cell(row, kTypeCol).setText(n->altType.view());
                else if (level >= 3 && level <= 6)
                    sheet.cell(row, kTypeCol).setText(texts.title(16 + level));
                ownCells(row, n, level);
                ++row;
                return true;
            });
        }
    }
    // `row` stands on the next free row and data starts at row 2: after three rows it is 5, which
    // gives 3.
    return row - 2;
}

TopicTreeExport WriteTopicTreeWorkbook(const TopicTree& tree, const TopicTableTexts& texts,
                                       std::u16string_view fileName, const std::filesystem::path& logFolder,
                                       const std::tm& localTime)
{
    TopicTreeExport out;
    std::u16string name(fileName);
    name.append(u"_").append(tree.ItemName.view());
    // Set before anything can fail, so the caller has the intended path beside an error.
    out.path = ExamExportPath(logFolder, name, localTime);
    if (logFolder.empty()) {
        out.error = "no log folder";
        return out;
    }
    // An exception while the workbook is built or saved becomes the error text, and `written`
    // keeps its false.
    try {
        Workbook book;
        out.rows = BuildTopicTreeWorkbook(book, tree, texts);
        std::error_code ec;
        // The error code is not looked at: the result of the save decides whether the export
        // worked.
        std::filesystem::create_directories(logFolder, ec);
        const FileWriteResult saved = book.save(out.path);
        out.written = saved.ok;
        out.error = saved.error;
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

TopicImport LoadTopicTreeFromSheet(const std::filesystem::path& path, TopicTree* tree, const TopicTableTexts& texts,
                                   TopicTreeLoad mode)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    if (!opened.reader) {
        TopicImport out;
        out.problem = TopicImportProblem::NotWorkbook;
        out.readerError = opened.error;
        return out;
    }
    // `opened` owns the reader and lives until this call returns.
    return LoadTopicTreeFromSheet(*opened.reader, tree, texts, mode);
}

TopicImport LoadTopicTreeFromSheet(SpreadsheetReader& reader, TopicTree* tree, const TopicTableTexts& texts,
                                   TopicTreeLoad mode)
{
    TopicImport out;
    const int sheet = reader.activeSheet();
    // The sheet is opened before its extent or cells are asked for, and a failure here is reported
    // like a file that can't be opened.
    if (const std::string error = reader.openSheet(sheet); !error.empty()) {
        out.problem = TopicImportProblem::NotWorkbook;
        out.readerError = error;
        return out;
    }
    const TopicSheetHeader header = FindTopicSheetHeader(reader, sheet, texts);
    // Returns before `headerFound` is set, by which the caller can tell a missing title from a bad
    // row.
    for (TopicColumn c : kNeeded)
        if (!header.has(c)) return out;
    out.headerFound = true;
    // The tree's own columns stand in the header row, past the ten.
    int levelColumn = 0, storedTypeColumn = 0;
    const int lastColumn = std::min(reader.extent(sheet).cols, kHeaderSearchColumns);
    for (int c = 1; c <= lastColumn && !texts.levelTitle.empty(); ++c) {
        const ReadCell cell = reader.cell(sheet, header.row, c);
        if (cell.kind != ReadCell::Kind::Text) continue;
        if (cell.text == texts.levelTitle) levelColumn = c;
        if (cell.text == texts.storedTypeTitle) storedTypeColumn = c;
    }
    // A level without its stored type column is not used; the rows are then placed by their type
    // text.
    if (storedTypeColumn == 0) levelColumn = 0;
    // Fresh ids start from the tree's next one, in Append and Replace alike, since the old nodes
    // are still there while rows are read.
    TopicStage stage(0, 0, NextTopicNodeId(tree));
    Remembered remembered;
    const int lastRow = reader.extent(sheet).rows;
    std::vector<SkippedTopicRow> blanks; // named only when a row follows them
    for (int row = header.row + 1; row <= lastRow; ++row) {
        RowTexts f;
        for (int c = 0; c < kTopicColumns; ++c)
            f[static_cast<std::size_t>(c)] = TopicCellText(
                reader, sheet, row, header.columns[static_cast<std::size_t>(c)], kWidths[static_cast<std::size_t>(c)]);
        if (BlankRow(f)) {
            blanks.push_back({row, true});
            continue;
        }
        // Blank rows are held back until a filled one follows. With rows 5 and 6 blank and 7
        // filled, both are named at row 7; at the end of the sheet they are dropped.
        out.skipped.insert(out.skipped.end(), blanks.begin(), blanks.end());
        blanks.clear();
        // The cell's kind is asked again because its text alone doesn't tell a missing grade from
        // a cell of another kind. Such a row is skipped, while a grade that is there but can't be
        // read ends the import.
        const ReadCell gradeCell = reader.cell(sheet, row, header.columns[kGradeColumn]);
        if (gradeCell.kind != ReadCell::Kind::Text && gradeCell.kind != ReadCell::Kind::Number) {
            out.skipped.push_back({row, false});
            continue;
        }
        TreeTexts own;
        if (levelColumn > 0) {
            own.level = TopicCellText(reader, sheet, row, levelColumn, kLevelWidth);
            own.storedType = TopicCellText(reader, sheet, row, storedTypeColumn, kStoredTypeWidth);
        }
        // ApplyRow knows the problem but not the place, so row, column letters and title are
        // filled in here.
        if (!ApplyRow(f, own, texts, stage, remembered, out)) {
            out.row = row;
            out.column = ColumnLetters(header.columns[kGradeColumn]);
            out.title = texts.title(24);
            return out;
        }
    }
    return Link(std::move(out), stage, tree, mode);
}

TopicImport LoadTopicTreeFromText(const std::filesystem::path& path, TopicTree* tree, const TopicTableTexts& texts,
                                  TopicTreeLoad mode)
{
    const Utf16Lines read = ReadUtf16Lines(path);
    if (!read.read) {
        TopicImport out;
        out.problem = TopicImportProblem::Unreadable;
        return out;
    }
    return LoadTopicTreeFromLines(read.lines, tree, texts, mode);
}

TopicImport LoadTopicTreeFromLines(const std::vector<std::u16string>& lines, TopicTree* tree,
                                   const TopicTableTexts& texts, TopicTreeLoad mode)
{
    TopicImport out;
    std::array<int, kTopicColumns> columns;
    // Columns count from 0 here, so -1 marks a title not found, where the sheet reader uses 0.
    columns.fill(-1);
    std::size_t next = 0;
    for (; next < lines.size() && next < kTextHeaderLines;) {
        // `next` moves on before the line is searched, so once a line completes the ten columns it
        // already points to the first data line.
        const std::u16string& line = lines[next++];
        for (int c = 0; c < kTopicColumns; ++c) {
            const std::u16string& title = texts.title(kTopicColumnTitles[static_cast<std::size_t>(c)]);
            if (title.empty()) continue;
            const std::size_t at = line.find(title);
            // The number of tabs in front of a title is its column: a title after two tabs is
            // column 2, which TabField counts the same way.
            if (at != std::u16string::npos) columns[static_cast<std::size_t>(c)] = TabsBefore(line, at);
        }
        if (std::all_of(columns.begin(), columns.end(), [](int c) { return c >= 0; })) break;
    }
    for (TopicColumn c : kNeeded)
        if (columns[c] < 0) return out;
    out.headerFound = true;
    int levelColumn = -1, storedTypeColumn = -1;
    if (next > 0 && !texts.levelTitle.empty() && !texts.storedTypeTitle.empty()) {
        // The tree's own titles are looked for only in the last line the search went through, and
        // both must be there.
        const std::u16string& header = lines[next - 1];
        const std::size_t level = header.find(texts.levelTitle), stored = header.find(texts.storedTypeTitle);
        if (level != std::u16string::npos && stored != std::u16string::npos) {
            levelColumn = TabsBefore(header, level);
            storedTypeColumn = TabsBefore(header, stored);
        }
    }
    std::size_t blankWithData = 0;
    // Trailing blank lines are cut off here, so each blank line met in the loop has data after it
    // and can be named at once.
    const std::size_t end = DataLineEnd(lines, next, blankWithData);
    TopicStage stage(0, 0, NextTopicNodeId(tree));
    Remembered remembered;
    for (std::size_t i = next; i < end; ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        if (IsBlankLine(lines[i])) {
            out.skipped.push_back({lineNumber, true});
            continue;
        }
        RowTexts f;
        for (int c = 0; c < kTopicColumns; ++c) {
            const int column = columns[static_cast<std::size_t>(c)];
            if (column < 0) continue;
            bool found = true;
            f[static_cast<std::size_t>(c)] = TabField(lines[i], column, kWidths[static_cast<std::size_t>(c)], &found);
            // Too few tabs end the import only for a needed column; an optional one stays empty. A
            // line with two fields and a needed column 5 is reported as column 6, counted from 1.
            if (!found && std::find(std::begin(kNeeded), std::end(kNeeded), c) != std::end(kNeeded)) {
                out.problem = TopicImportProblem::MissingField;
                out.row = lineNumber;
                out.column = FormatIntU(column + 1);
                out.title = texts.title(kTopicColumnTitles[static_cast<std::size_t>(c)]);
                return out;
            }
        }
        if (f[kGradeColumn].empty()) {
            out.skipped.push_back({lineNumber, false});
            continue;
        }
        TreeTexts own;
        if (levelColumn >= 0) {
            own.level = TabField(lines[i], levelColumn, kLevelWidth);
            own.storedType = TabField(lines[i], storedTypeColumn, kStoredTypeWidth);
        }
        if (!ApplyRow(f, own, texts, stage, remembered, out)) {
            out.row = lineNumber;
            out.column = FormatIntU(columns[kGradeColumn] + 1);
            out.title = texts.title(24);
            return out;
        }
    }
    // Reached only when no row stopped the import; up to here the tree is unchanged.
    return Link(std::move(out), stage, tree, mode);
}

} // namespace zembrik
