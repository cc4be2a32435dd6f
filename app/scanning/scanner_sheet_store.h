#pragma once
// A sheet read by the scanner job laid into the database: the exam the
// sheet names (else the current own exam), the selected sitting of that exam
// or else its first (made when there is none), the student by number and
// school, and the sheet merged part by part. Plain records, no window.

#include "model/exam_records.h"
#include "model/roster_records.h"
#include "scoring/scanner_sheet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zembrik {

struct ListRegistry;

// The engine's parsed fields of one good read.
struct ScannerParsedRead {
    int instanceId = -1;
    int schoolId = -1;
    int studentNumber = -1;
    int session = 0;
    char set = ' ';
    std::string answers;  // UTF-8, ' ' for a blank
    std::string examCode; // UTF-8
};

struct ScannerStoreContext {
    // Taken when the read names no catalogue exam.
    Exam* currentMyExam = nullptr;
    // Seconds since 1970, for a new instance and LastModified.
    std::uint32_t now = 0;
    // The date-time text a new instance is named by.
    std::u16string instanceTimeText;
    // The sittings selected in the lists: a sheet of their exam goes there.
    ExamInstance* currentInstance = nullptr;
    ExamInstance* currentMyInstance = nullptr;
    // The sections cards are read for: a read keeps the others of the sheet.
    ReadSections sections{};
};

struct ScannerStoreResult {
    Exam* exam = nullptr;
    bool ownExam = false;
    ExamInstance* instance = nullptr;
    Student* student = nullptr;
    // The stored sheet; null when nothing is stored or it was removed.
    Scan* sheet = nullptr;
    bool newSheet = false;
    bool removed = false;
    // Why nothing was stored, for the user.
    enum class Missing { Nothing, Exam, Student, School };
    Missing missing = Missing::Nothing;
    // Sections of the read's part longer than the sheet's field for them:
    // their later questions were not read and stay blank.
    std::vector<ScannerFieldCut> cuts;
};

// The line that tells the user of one cut section.
std::u16string ScannerFieldCutText(const ScannerFieldCut& cut);

// The booklet number of a letter: 1-4 for 'A'-'D', else 0.
int BookletOfLetter(char letter);

// Stores the read. Without a school, an exam or a student nothing changes
// and `student` (or `exam`) stays null; `missing` names the missing school,
// exam or student. A sheet whose answers end all blank is removed; an all-blank
// read leaves a sheet that holds answers as it was. Every store, change or
// removal stamps the instance's LastModified; a new sheet also marks the
// instance unsent.
ScannerStoreResult StoreScannerRead(ListRegistry& lists, const ScannerParsedRead& read,
                                    const ScannerStoreContext& context);

} // namespace zembrik
