/*
 * Reads topic lists and course lists from UTF-16 text lines or spreadsheet sheets and appends the
 * resulting nodes to a topic tree. A loader first finds the header, takes the column positions
 * from it, builds nodes in a TopicStage and links them as its last step, so an early return leaves
 * the tree as it was. Topic rows from both sources meet in ApplyTopicRow, which picks the parent
 * from the row's type and the cursors left by earlier rows. Course rows hang under a grade node
 * that is opened whenever the grade code changes.
 */
#include "imports/topic_list_import.h"

#include "imports/blank_rows.h"
#include "imports/exam_table.h"
#include "imports/utf16_lines.h"

#include "model/number_text.h"
#include "model/topic_trees.h"
#include "platform/spreadsheet_reader.h"

#include <algorithm>
#include <array>
#include <memory>

namespace zembrik {
namespace {

// Characters kept of each sheet column, in TopicColumn order.
constexpr std::array<std::size_t, kTopicColumns> kSheetWidths{19, 19, 49, 49, 49, 199, 19, 19, 599, 499};
constexpr std::size_t kTextNameWidth = 599;
constexpr std::size_t kGradeWidth = 19;
constexpr std::size_t kCourseWidth = 199;

// The latest node at each of three depths below the holder. A row finds its parent here, so the
// order of rows in the file decides the shape of the tree.
struct Cursors {
    Topic* first = nullptr;
    Topic* second = nullptr;
    Topic* third = nullptr;
};

struct TopicRow {
    std::u16string altId, shortText, type, name;
};

// An empty title must match nothing: find() with an empty string succeeds on every text, so a
// missing title would otherwise claim every row.
bool Contains(std::u16string_view text, const std::u16string& title)
{
    return !title.empty() && text.find(title) != std::u16string_view::npos;
}

// The row's node under the holder that stands in for the import node.
void ApplyTopicRow(const TopicRow& row, const TopicTableTexts& texts, TopicStage& stage, Cursors& c)
{
    // Example with a holder at level 2 and rows of title 19, 21, 22, 20: the first goes to level
    // 3, the second under it at level 4 because no second cursor is set, the third under that at
    // level 5, and the last back under the first at level 4.
    Topic* parent = nullptr;
    if (Contains(row.type, texts.title(20))) {
        // A row whose parent has not appeared yet is dropped here, before takeId(), so it uses up
        // no id.
        if ((parent = c.first) == nullptr) return;
    } else if (Contains(row.type, texts.title(19))) {
        parent = stage.holder();
    } else if (Contains(row.type, texts.title(21))) {
        if ((parent = c.second != nullptr ? c.second : c.first) == nullptr) return;
    } else if (Contains(row.type, texts.title(22))) {
        // The deepest cursor that is set wins. A node of this type sets no cursor itself, so
        // several in a row become siblings.
        parent = c.third != nullptr ? c.third : (c.second != nullptr ? c.second : c.first);
        if (parent == nullptr) return;
    } else {
        // A type that contains none of the four titles adds no node and leaves the cursors alone.
        return;
    }
    Topic* node = stage.add(parent, stage.takeId());
    node->altID = ParseIntLenient(row.altId);
    node->Grade = stage.holder()->Grade;
    node->Code = row.shortText;
    node->Desc = TrimTopicText(row.name);
    node->altType = row.type;
    if (Contains(row.type, texts.title(20))) {
        // The tests run in the same order as those above, so a type containing several titles is
        // treated the same way both times. The deeper cursor is cleared, or later rows would hang
        // under the previous branch.
        c.second = node;
        c.third = nullptr;
    } else if (Contains(row.type, texts.title(19))) {
        c = {node, nullptr, nullptr};
    } else if (Contains(row.type, texts.title(21))) {
        c.third = node;
    }
}

TopicImport NotWorkbook(const std::string& error)
{
    TopicImport out;
    out.problem = TopicImportProblem::NotWorkbook;
    out.readerError = error;
    return out;
}

TopicImport Unreadable()
{
    TopicImport out;
    out.problem = TopicImportProblem::Unreadable;
    return out;
}

// One sheet into the stage; false when its type or name column is missing.
bool ReadTopicSheet(SpreadsheetReader& reader, int sheet, const Topic* importNode, const TopicTableTexts& texts,
                    TopicStage& stage, std::vector<SkippedTopicRow>& skipped)
{
    // Without a type or name column the function returns before staging anything, and the caller
    // reports a header not found instead of an error.
    const TopicSheetHeader header = FindTopicSheetHeader(reader, sheet, texts);
    if (!header.has(kTypeColumn) || !header.has(kNameColumn)) return false;
    // Rows are filtered by grade and course only when all four of these columns exist; otherwise
    // each row is taken as belonging to importNode.
    const bool filter =
        header.has(kNodeIdColumn) && header.has(kGradeColumn) && header.has(kLevel1Column) && header.has(kLevel2Column);
    Cursors cursors;
    const int lastRow = reader.extent(sheet).rows;
    auto text = [&](int row, TopicColumn c) {
        return TopicCellText(reader, sheet, row, header.columns[c], kSheetWidths[c]);
    };
    BlankRows<SkippedTopicRow> blanks(skipped);
    for (int row = header.row + 1; row <= lastRow; ++row) {
        TopicRow read{text(row, kAltIdColumn), text(row, kShortTextColumn), text(row, kTypeColumn),
                      text(row, kNameColumn)};
        if (TrimTopicText(read.altId).empty() && TrimTopicText(read.shortText).empty() &&
            TrimTopicText(read.type).empty() && TrimTopicText(read.name).empty()) {
            // Blank means that the four fields used for a node are blank; the grade and level
            // columns are not looked at.
            blanks.blank({row, true});
            continue;
        }
        // This comes before the filter, so a row of another course still counts as data after a
        // blank row.
        blanks.data();
        if (filter) {
            // The first level must equal the parent's Desc and the second level importNode's own.
            // A node without a parent matches no row, and a row filtered out does not move the
            // cursors.
            const Topic* gradeNode = importNode->parent;
            if (gradeNode == nullptr || gradeNode->Desc.view() != text(row, kLevel1Column) ||
                importNode->Desc.view() != text(row, kLevel2Column))
                continue;
        }
        ApplyTopicRow(read, texts, stage, cursors);
    }
    return true;
}

// A grade node of the course lists: its name by code, else as read.
Topic* AddGradeNode(TopicStage& stage, int code, std::u16string_view gradeText, const TopicTableTexts& texts,
                    CourseListForm form)
{
    // The holder of a course list has level 0, so grade nodes get level 1 and the courses under
    // them level 2.
    Topic* node = stage.add(stage.holder(), stage.takeId());
    node->Grade = code;
    // Code 0 takes the otherGrade name only for a sheet; from a text it is looked up in gradeNames
    // like the other codes.
    if (code == 0 && form == CourseListForm::Sheet)
        node->Desc = texts.otherGrade;
    else if (code >= 0 && code < static_cast<int>(texts.gradeNames.size()))
        node->Desc = texts.gradeNames[static_cast<std::size_t>(code)];
    else
        node->Desc = TrimTopicText(gradeText); // no grade has that code
    return node;
}

// Returns true when the grade is refused. It sets the problem alone; the caller adds the row,
// column and title.
bool SetGradeFault(TopicImport& out, GradeProblem problem)
{
    switch (problem) {
    case GradeProblem::None:
        return false;
    case GradeProblem::Empty:
        out.problem = TopicImportProblem::GradeEmpty;
        break;
    case GradeProblem::NotWhole:
        out.problem = TopicImportProblem::GradeNotWhole;
        break;
    case GradeProblem::OutOfRange:
        out.problem = TopicImportProblem::GradeOutOfRange;
        break;
    }
    return true;
}

} // namespace

// ---- topic lists ----

TopicImport LoadTopicInfo(const std::filesystem::path& path, TopicTree* tree, Topic* node, const TopicTableTexts& texts)
{
    const Utf16Lines read = ReadUtf16Lines(path);
    if (!read.read) return Unreadable();
    return LoadTopicInfoLines(read.lines, tree, node, texts);
}

TopicImport LoadTopicInfoLines(const std::vector<std::u16string>& lines, TopicTree* tree, Topic* node,
                               const TopicTableTexts& texts)
{
    TopicImport out;
    // Field positions counted from 0, with the title number less 13 as index. Messages add 1, so
    // they count from 1.
    std::array<int, 6> columns{}; // titles 13 to 18
    std::size_t next = 0;
    for (; next < lines.size() && !out.headerFound; ++next) {
        const std::u16string& line = lines[next];
        std::size_t last = 0;
        bool header = true;
        for (int t = 13; t <= 18 && header; ++t) {
            const std::u16string& title = texts.title(t);
            const std::size_t at = title.empty() ? std::u16string::npos : line.find(title);
            // The six titles must stand in one line in ascending order. A line that fails midway
            // may leave some columns filled, but the line finally accepted writes all six.
            header = at != std::u16string::npos && (t == 13 || at > last);
            if (header) {
                columns[static_cast<std::size_t>(t - 13)] = TabsBefore(line, at);
                last = at;
            }
        }
        out.headerFound = header;
    }
    if (!out.headerFound) return out;
    // Once a header is found, next is at least 1, so the initial 0 can never equal i in the loop
    // below.
    std::size_t blankWithData = 0;
    const std::size_t end = DataLineEnd(lines, next, blankWithData);
    TopicStage stage(node->Level, node->Grade, NextTopicNodeId(tree));
    Cursors cursors;
    for (std::size_t i = next; i < end; ++i) {
        const std::u16string& line = lines[i];
        const int lineNumber = static_cast<int>(i) + 1;
        if (i == blankWithData) {
            out.problem = TopicImportProblem::BlankLine;
            out.row = lineNumber;
            return out;
        }
        // A header line repeated among the data is passed over.
        if (Contains(line, texts.title(13))) continue;
        bool found = true;
        // Only the found flag is wanted here. Title 18 has the rightmost column, so a line that
        // reaches its field has the earlier fields too.
        TabFieldToEnd(line, columns[5], kTextNameWidth, &found);
        if (!found) {
            out.problem = TopicImportProblem::MissingField;
            out.row = lineNumber;
            out.column = FormatIntU(columns[5] + 1);
            out.title = texts.title(18);
            return out;
        }
        TopicRow row{TabField(line, columns[0], 19), TabField(line, columns[1], 199), TabField(line, columns[2], 19),
                     TabField(line, columns[4], kTextNameWidth)};
        // Rows after this one are not read, yet those staged before it are still linked and the
        // import counts as successful.
        if (ParseIntLenient(row.altId) == 0) break; // the list's end
        ApplyTopicRow(row, texts, stage, cursors);
    }
    out.nodesAdded = stage.added();
    // This must come before linking: once ids have run out, further nodes all received INT_MAX and
    // would share one id.
    if (stage.outOfIds()) return NoNodeIdLeft(out);
    stage.linkUnder(node);
    return out;
}

TopicImport LoadTopicInfoFromSheet(const std::filesystem::path& path, TopicTree* tree, Topic* node,
                                   const TopicTableTexts& texts)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    if (!opened.reader) return NotWorkbook(opened.error);
    return LoadTopicInfoFromSheet(*opened.reader, tree, node, texts);
}

TopicImport LoadTopicInfoFromSheet(SpreadsheetReader& reader, TopicTree* tree, Topic* node,
                                   const TopicTableTexts& texts)
{
    const int sheet = reader.activeSheet();
    // The active sheet has to be opened before its cells are read; a failure here is reported like
    // a file that is no workbook.
    if (const std::string error = reader.openSheet(sheet); !error.empty()) return NotWorkbook(error);
    TopicImport out;
    // The holder copies the course node's level and grade, so staged nodes already have the values
    // they need once linked.
    TopicStage stage(node->Level, node->Grade, NextTopicNodeId(tree));
    out.headerFound = ReadTopicSheet(reader, sheet, node, texts, stage, out.skipped);
    out.nodesAdded = stage.added();
    if (stage.outOfIds()) return NoNodeIdLeft(out);
    stage.linkUnder(node);
    return out;
}

TopicImport LoadTopicInfoAllCourses(const std::filesystem::path& path, TopicTree* tree, Topic* grade,
                                    const TopicTableTexts& texts)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    if (!opened.reader) return NotWorkbook(opened.error);
    return LoadTopicInfoAllCourses(*opened.reader, tree, grade, texts);
}

TopicImport LoadTopicInfoAllCourses(SpreadsheetReader& reader, TopicTree* tree, Topic* grade,
                                    const TopicTableTexts& texts)
{
    TopicImport out;
    std::vector<Topic*> courses;
    // Sheets are paired with courses by position, in the order of the child list; sheet names play
    // no part.
    for (Topic* c = grade->firstChild; c != nullptr; c = c->next) courses.push_back(c);
    if (reader.sheetCount() != static_cast<int>(courses.size())) {
        out.problem = TopicImportProblem::SheetCountDiffers;
        return out;
    }
    std::vector<std::unique_ptr<TopicStage>> stages;
    // Nothing is linked until the end, so the tree can't supply fresh ids between sheets. Each
    // stage starts where the last one stopped: with 40 free and three nodes staged, the next sheet
    // starts at 43.
    int nextId = NextTopicNodeId(tree);
    for (std::size_t k = 0; k < courses.size(); ++k) {
        const int sheet = static_cast<int>(k);
        if (const std::string error = reader.openSheet(sheet); !error.empty()) return NotWorkbook(error);
        stages.push_back(std::make_unique<TopicStage>(courses[k]->Level, courses[k]->Grade, nextId));
        // One sheet with a usable header is enough for headerFound; a sheet without one leaves its
        // stage empty and its course unchanged.
        if (ReadTopicSheet(reader, sheet, courses[k], texts, *stages.back(), out.skipped)) out.headerFound = true;
        nextId = stages.back()->nextId();
    }
    // All stages are checked before the first is linked, so running out of ids on the last sheet
    // also leaves the earlier courses unchanged.
    for (const auto& stage : stages)
        if (stage->outOfIds()) return NoNodeIdLeft(out);
    for (std::size_t k = 0; k < courses.size(); ++k) {
        out.nodesAdded += stages[k]->added();
        stages[k]->linkUnder(courses[k]);
    }
    return out;
}

// ---- course lists ----

TopicImport LoadCourseInfo(const std::filesystem::path& path, TopicTree* tree, const TopicTableTexts& texts)
{
    const Utf16Lines read = ReadUtf16Lines(path);
    if (!read.read) return Unreadable();
    return LoadCourseInfoLines(read.lines, tree, texts);
}

TopicImport LoadCourseInfoLines(const std::vector<std::u16string>& lines, TopicTree* tree, const TopicTableTexts& texts)
{
    TopicImport out;
    const std::u16string& gradeTitle = texts.title(24);
    const std::u16string& courseTitle = texts.title(12);
    int gradeColumn = 0, courseColumn = 0;
    std::size_t next = 0;
    for (; next < lines.size() && !out.headerFound; ++next) {
        const std::u16string& line = lines[next];
        if (!Contains(line, gradeTitle) || !Contains(line, courseTitle)) continue;
        const std::size_t g = line.find(gradeTitle), c = line.find(courseTitle);
        // The grade title must come before the course title, otherwise the line is not taken as
        // the header and the search goes on.
        if (g >= c) continue;
        gradeColumn = TabsBefore(line, g);
        courseColumn = TabsBefore(line, c);
        out.headerFound = true;
    }
    if (!out.headerFound) return out;
    std::size_t blankWithData = 0;
    const std::size_t end = DataLineEnd(lines, next, blankWithData);
    TopicStage stage(0, 0, NextTopicNodeId(tree));
    int lastCode = -1;
    Topic* gradeNode = nullptr;
    for (std::size_t i = next; i < end; ++i) {
        const std::u16string& line = lines[i];
        const int lineNumber = static_cast<int>(i) + 1;
        if (i == blankWithData) {
            out.problem = TopicImportProblem::BlankLine;
            out.row = lineNumber;
            return out;
        }
        if (Contains(line, gradeTitle)) continue;
        bool gradeFound = true, courseFound = true;
        const std::u16string gradeText = TabField(line, gradeColumn, kGradeWidth, &gradeFound);
        const std::u16string course = TabFieldToEnd(line, courseColumn, kCourseWidth, &courseFound);
        if (!gradeFound || !courseFound) {
            out.problem = TopicImportProblem::MissingField;
            out.row = lineNumber;
            // When both fields are missing the course is the one named. With grade in field 0 and
            // course in field 1, a line without a tab reports column 2.
            out.column = FormatIntU((courseFound ? gradeColumn : courseColumn) + 1);
            out.title = courseFound ? gradeTitle : courseTitle;
            return out;
        }
        const GradeRead grade = GradeFromCourseListText(gradeText, texts.words, CourseListForm::Text);
        if (SetGradeFault(out, grade.problem)) {
            out.row = lineNumber;
            out.column = FormatIntU(gradeColumn + 1);
            out.title = gradeTitle;
            return out;
        }
        // Only the preceding row's code is compared, so grades 7, 7, 8, 7 give three grade nodes,
        // the last a second one for 7. Rows of one grade must stand together to share a node.
        if (grade.code != lastCode) {
            gradeNode = AddGradeNode(stage, grade.code, gradeText, texts, CourseListForm::Text);
            lastCode = grade.code;
        }
        // Unlike the sheet reader, this adds a course for each line, even when the same name
        // repeats.
        Topic* courseNode = stage.add(gradeNode, stage.takeId());
        courseNode->Grade = grade.code;
        courseNode->Desc = TrimTopicText(course);
    }
    out.nodesAdded = stage.added();
    if (stage.outOfIds()) return NoNodeIdLeft(out);
    stage.linkAsRoots(tree);
    return out;
}

TopicImport LoadCourseInfoFromSheet(const std::filesystem::path& path, TopicTree* tree, const TopicTableTexts& texts)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    if (!opened.reader) return NotWorkbook(opened.error);
    return LoadCourseInfoFromSheet(*opened.reader, tree, texts);
}

TopicImport LoadCourseInfoFromSheet(SpreadsheetReader& reader, TopicTree* tree, const TopicTableTexts& texts)
{
    const int sheet = reader.activeSheet();
    if (const std::string error = reader.openSheet(sheet); !error.empty()) return NotWorkbook(error);
    TopicImport out;
    const std::u16string& gradeTitle = texts.title(24);
    const std::u16string& courseTitle = texts.title(12);
    const SheetExtent extent = reader.extent(sheet);
    int headerRow = 0, gradeColumn = 0, courseColumn = 0;
    // Sheet columns count from 1, so 0 means not found yet. The two titles may stand in different
    // rows: with one in row 2 and the other in row 3, headerRow ends as 3 and data starts in row
    // 4.
    for (int row = 1; row <= std::min(extent.rows, kHeaderSearchRows) && (gradeColumn == 0 || courseColumn == 0); ++row)
        for (int col = 1; col <= std::min(extent.cols, kHeaderSearchColumns); ++col) {
            const ReadCell cell = reader.cell(sheet, row, col);
            if (cell.kind != ReadCell::Kind::Text) continue;
            // The grade title must fill the whole cell, while the course title may be part of a
            // longer text. Their left-to-right order doesn't matter here.
            if (!gradeTitle.empty() && cell.text == gradeTitle)
                gradeColumn = col;
            else if (Contains(cell.text, courseTitle))
                courseColumn = col;
            else
                continue;
            headerRow = row;
            if (gradeColumn != 0 && courseColumn != 0) break;
        }
    if (gradeColumn == 0 || courseColumn == 0) return out;
    out.headerFound = true;
    TopicStage stage(0, 0, NextTopicNodeId(tree));
    int lastCode = -1;
    Topic* gradeNode = nullptr;
    std::u16string lastCourse;
    BlankRows<SkippedTopicRow> blanks(out.skipped);
    for (int row = headerRow + 1; row <= extent.rows; ++row) {
        const std::u16string course = TrimTopicText(TopicCellText(reader, sheet, row, courseColumn, kCourseWidth));
        // A row without a course adds nothing, whatever its grade cell holds.
        if (course.empty()) {
            blanks.blank({row, true});
            continue;
        }
        blanks.data();
        const std::u16string gradeText = TopicCellText(reader, sheet, row, gradeColumn, kGradeWidth);
        const GradeRead grade = GradeFromCourseListText(gradeText, texts.words, CourseListForm::Sheet);
        // The return discards the stage, so valid rows read before the faulty grade are not added
        // either.
        if (SetGradeFault(out, grade.problem)) {
            out.row = row;
            out.column = ColumnLetters(gradeColumn);
            out.title = gradeTitle;
            return out;
        }
        if (grade.code != lastCode) {
            gradeNode = AddGradeNode(stage, grade.code, gradeText, texts, CourseListForm::Sheet);
            lastCode = grade.code;
            // Cleared so that a course is added again when the next grade opens with the same
            // name.
            lastCourse.clear();
        }
        // Drops a course repeated in directly following rows of one grade: Maths, Maths, Physics,
        // Maths gives three nodes, since only the last name is remembered.
        if (course == lastCourse) continue;
        Topic* courseNode = stage.add(gradeNode, stage.takeId());
        courseNode->Grade = grade.code;
        courseNode->Desc = course;
        lastCourse = course;
    }
    // The count covers grade nodes as well as courses: two grades with three courses each give 8.
    out.nodesAdded = stage.added();
    if (stage.outOfIds()) return NoNodeIdLeft(out);
    stage.linkAsRoots(tree);
    return out;
}

} // namespace zembrik
