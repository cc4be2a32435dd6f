#pragma once
// The own school's roster as a table: the school name, a teacher table and a
// student table, each found by heading texts of ("NoForm",
// "ExcelColumnsForMySchool"). The readers fill a scratch registry; the live
// lists are replaced only after the whole file was read.

#include "imports/grade_text.h"
#include "imports/table_titles.h"
#include "model/download_merges.h"
#include "model/list_registry.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zembrik {

class SpreadsheetReader;
class Workbook;

inline constexpr int kRosterTitles = 10;

struct RosterTexts {
    std::array<std::u16string, kRosterTitles> titles;
    GradeWords words;
    // The titles of the other language files too (none: `titles` alone).
    TitleTexts variants;
    // By title, the other ways people title that column ("Adı", "Şube",
    // "First name"): ("NoForm", "RosterTitleForms"), "|" between them.
    TitleTexts forms;

    const std::u16string& title(int n) const { return titles[static_cast<std::size_t>(n)]; }
    // Every text title n may have.
    TitleTexts allTitles() const;
};

RosterTexts LoadRosterTexts();
// The same, with the titles and forms of every other "Language_*.xml" in
// `dbFolder`.
RosterTexts LoadRosterTexts(const std::filesystem::path& dbFolder);

// The forms of each title, from the "|"-joined texts of each title.
TitleTexts SplitTitleForms(const TitleTexts& joined);

// The student titles a file was searched for, each with its other texts,
// for the message that refuses a file without a student table.
std::u16string StudentTitlesLookedFor(const RosterTexts& texts);

enum class RosterProblem {
    None,
    Unreadable,      // the file cannot be opened or read
    NotWorkbook,     // the spreadsheet reader refused it
    ClassNotWhole,   // a class name whose characters before the last are no whole number
    ClassOutOfRange, // a class number far beyond any grade
    ClassEmpty,      // a student line with a number and no class
    NoRoster,        // no class, teacher or student row was found
    NoStudentTable,  // rows, but no row of student titles
};

// A row of a roster table that gave no record: blank with rows after it
// (title -1), or without the cell of `title`.
struct SkippedRosterRow {
    int row = 0; // sheet row or text line, from 1
    std::u16string column;
    int title = -1;
};

struct RosterImport {
    RosterProblem problem = RosterProblem::None;
    // Which tables the file has (their header rows were found).
    bool teacherTable = false, studentTable = false;
    std::vector<SkippedRosterRow> skipped;
    // Numbers of more than one row; the first row of each was taken.
    std::vector<int> repeatedNumbers;
    int row = 0;           // sheet row or text line at fault, from 1
    std::u16string column; // sheet letters or text field from 1
    int title = 0;         // the title of that column (4 or 9)
    std::string readerError;
    // The school name found, when one was.
    bool hasSchoolName = false;
    std::u16string schoolName;
    // Classes, teachers and students read, in the own lists of a registry
    // that never aliases.
    std::unique_ptr<ListRegistry> staged;

    bool ok() const { return problem == RosterProblem::None; }
};

// A class of that name (upper-cased) in the scratch lists, made when absent.
// Null with `problem` set when the name gives no grade.
Class* StageRosterClass(ListRegistry& staged, std::u16string_view text, const GradeWords& words,
                        RosterProblem& problem);
// Why StageRosterClass would refuse that name; None when it would not.
RosterProblem RosterClassProblem(std::u16string_view text, const GradeWords& words);

RosterImport ReadRosterSheet(const std::filesystem::path& path, const RosterTexts& texts);
RosterImport ReadRosterSheet(SpreadsheetReader& reader, const RosterTexts& texts);

// The text form: UTF-8, or by its byte-order mark UTF-8 or UTF-16 of either
// byte order; UTF-16 without a mark by its NUL bytes; text that is no UTF-8
// is read as Windows-1254; lines end at LF or BEL, and a last line without an end counts.
RosterImport ReadRosterText(const std::filesystem::path& path, const RosterTexts& texts);
RosterImport ReadRosterTextBytes(std::string_view bytes, const RosterTexts& texts);
std::vector<std::u16string> RosterTextLines(std::string_view bytes);

struct RosterReplaceResult {
    int classes = 0, teachers = 0, students = 0;
    int studentsKept = 0; // whose number was known and whose ids stayed
};

// What replacing the own roster by a file that was read would do.
struct RosterReplacePlan {
    enum class Verdict {
        Ask,            // ask, showing `counts`
        NoTeacherTable, // the own lists hold teachers and the file no teacher table
        RemovesStudents // own students whose number the file lacks would go
    } verdict = Verdict::Ask;
    // Own classes (kind 1), students (2) and teachers (3) now and after.
    std::vector<OwnListShrink> counts;
    // The numbers of the students that would go, in list order.
    std::vector<int> removedNumbers;
};

RosterReplacePlan PlanRosterReplace(const ListRegistry& live, const RosterImport& read);

// Replaces the own classes, teachers and students of `live` with the staged
// ones and names school 1. A student whose number school 1 already had keeps
// its SID and GbID, so results and service ids stay with it; the others take
// ids above every SID in use. Clears the report history.
RosterReplaceResult ReplaceMySchoolRoster(ListRegistry& live, RosterImport& read);

// The roster table of `lists` in a new worksheet named `sheetName`; returns
// the rows written.
int BuildRosterWorkbook(Workbook& book, const ListRegistry& lists, const RosterTexts& texts,
                        std::u16string_view sheetName);

struct RosterExport {
    bool written = false;
    std::filesystem::path path;
    std::string error;
};

// "<fileName>_YYYYMMDD_HHMMSS.xlsx" in `logFolder`, through the atomic writer.
RosterExport WriteRosterWorkbook(const ListRegistry& lists, const RosterTexts& texts, std::u16string_view fileName,
                                 const std::filesystem::path& logFolder, const std::tm& localTime);

} // namespace zembrik
