#pragma once
// The my-school data file (root "ZembrikSchools"): schools, classes, students
// and teachers as flat lists. The file is read into a scratch registry; only
// a file that gave a school replaces the database, after a dated backup of
// the old one, and the new state is written at once.

#include "model/list_registry.h"
#include "model/store_secrets.h"
#include "model/store_status.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

enum class MySchoolFileProblem {
    None,
    Unreadable,  // the file cannot be opened or read
    NotXml,      // not well-formed
    WrongRoot,   // the root is not ZembrikSchools
    ResultFirst, // a Result came before any school
    NoSchool,    // no school with an id of 1 or more
    NotWhole,    // a whole-number field that is empty or not a whole number
    IdTooLarge,  // an id that leaves no room for the next one
    RepeatedIds, // more than one student of one id
};

struct MySchoolFileRead {
    // 1: a school was accepted; 2: not a my-school file, a Result before any
    // school, or no school; 3: the file could not be read, or gives one
    // student id to more than one student.
    int result = 3;
    MySchoolFileProblem problem = MySchoolFileProblem::Unreadable;
    int line = 0;         // XML line at fault
    std::string element;  // the element at fault
    std::string xmlError; // the parser's words for a file that is not XML
    std::vector<int> repeatedIds;
    // Schools, classes, students and teachers in the own lists, and the next
    // own class, student and teacher ids as the file sets them.
    std::unique_ptr<ListRegistry> staged;
};

MySchoolFileRead ReadMySchoolFile(const std::filesystem::path& path);
MySchoolFileRead ReadMySchoolXml(std::string_view text);

struct MySchoolAdoption {
    enum class Outcome {
        BackupFailed, // nothing changed
        Adopted,      // replaced and written
        SaveFailed,   // replaced in memory, the database file not written
    };
    Outcome outcome = Outcome::BackupFailed;
    std::filesystem::path backupPath;
    std::filesystem::path databasePath;
};

// Backs the database up, then empties the catalogue and own exams, the
// service roster (unless it shows the own lists), the report history and the
// own school, takes over the staged school and writes ZembrikData.xml.
// `read.result` must be 1. `beforeFree` runs once the backup is written,
// before any record is freed.
MySchoolAdoption AdoptMySchoolFile(ListRegistry& live, MySchoolFileRead& read,
                                   const std::filesystem::path& backupFolder, const std::filesystem::path& dbFolder,
                                   const std::tm& localTime, const StoreSecrets& secrets, const StatusSink& status,
                                   const std::function<void()>& beforeFree = {});

} // namespace zembrik
