#pragma once
// The reading steps shared by the database load and merge: one walk over
// the parsed file in document order, deciphering every enciphered value
// where it stands so that the cipher stays in step with the file.

#include "model/database_load.h"
#include "model/field_cipher.h"

#include <memory>
#include <stdexcept>

namespace tinyxml2 {
class XMLElement;
}

namespace zembrik {

// A value or a document the reader cannot take; the message names the
// element and its line.
class DatabaseReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ReadMode { Load, Merge };

class DatabaseReader {
public:
    // `target` receives the records: a fresh registry for a load, the
    // database itself (or a scratch copy for the trial run) for a merge.
    DatabaseReader(ListRegistry& target, std::u16string_view keyText, ReadMode mode, const DatabaseReadOptions& options,
                   std::uint32_t now);
    ~DatabaseReader();
    DatabaseReader(const DatabaseReader&) = delete;
    DatabaseReader& operator=(const DatabaseReader&) = delete;

    // Throws DatabaseReadError; records completed before it stay in target.
    void readDocument(const tinyxml2::XMLElement* root);

    // The largest ids read for the own lists (0 when none).
    int maxMyExamId = 0;
    int maxMyClassId = 0;
    int maxMyStudentId = 0;
    int maxMyTeacherId = 0;

private:
    void readSchool(const tinyxml2::XMLElement* item, bool own);
    void readClass(const tinyxml2::XMLElement* item, bool own);
    void readStudent(const tinyxml2::XMLElement* item, bool own);
    void readTeacher(const tinyxml2::XMLElement* item, bool own);
    void readExam(const tinyxml2::XMLElement* item, bool own);
    void readSession(const tinyxml2::XMLElement* item, Exam* exam);
    void readInstance(const tinyxml2::XMLElement* item, Exam* exam);
    void readScan(const tinyxml2::XMLElement* item, Exam* exam, ExamInstance* instance);
    void readEval(const tinyxml2::XMLElement* item, ExamInstance* instance);
    void readEvalSchool(const tinyxml2::XMLElement* item, ExamInstance* instance);
    void readEvalClass(const tinyxml2::XMLElement* item, ExamInstance* instance);
    EvalTopic* readEvalTopic(const tinyxml2::XMLElement* item);
    AnswerKey* readAnswerKey(const tinyxml2::XMLElement* item);
    Section* readSection(const tinyxml2::XMLElement* item);
    Fib* readFib(const tinyxml2::XMLElement* item);
    Essay* readEssay(const tinyxml2::XMLElement* item);
    ExamTreeMap* readTopicMap(const tinyxml2::XMLElement* item);
    Topic* readTopic(const tinyxml2::XMLElement* item, int level, int parentGrade);

    // The items of a plain roster container that a merge leaves out.
    bool plainRosterClosed(bool own) const;
    // Notes an id read for an own list; refuses one that leaves no next id.
    void raiseOwnMax(const tinyxml2::XMLElement* e, int id, int& max);

    int plainInt(const tinyxml2::XMLElement* e) const;
    // A key's length or a section's question count; a negative one is refused.
    int countInt(const tinyxml2::XMLElement* e) const;
    std::uint32_t plainTime(const tinyxml2::XMLElement* e) const;
    std::u16string encText(const tinyxml2::XMLElement* e);
    int encInt(const tinyxml2::XMLElement* e);

    ListRegistry& r_;
    FieldCipher cipher_;
    ReadMode mode_;
    const DatabaseReadOptions& options_;
    std::uint32_t now_;
    // The merge's lookups by id (first match from the head, as the finders).
    struct MergeIndexes;
    std::unique_ptr<MergeIndexes> index_;
};

} // namespace zembrik
