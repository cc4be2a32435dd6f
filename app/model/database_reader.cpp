/*
 * Turns a parsed database document into records and hangs them into a ListRegistry, either as a
 * plain load or as a merge that matches records by id. readDocument walks the root's children and
 * hands each item to the reader of its kind, which holds the record in a Reading until it is
 * complete and then passes it to a list. Enciphered values share one cipher whose state moves on
 * with each non-empty value, so they must be read in file order, even for records that are dropped
 * afterwards. In a merge, the MergeIndexes tell whether an id is already in its list. A value that
 * cannot be read throws DatabaseReadError through all levels; the records still held by a Reading
 * are freed on the way out.
 */
#include "model/database_reader.h"

#include "model/exam_links.h"
#include "model/number_lists.h"
#include "model/number_text.h"
#include "model/utf.h"
#include "model/xml_line_writer.h"

#include <tinyxml2.h>

#include <algorithm>
#include <bitset>
#include <climits>
#include <cmath>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zembrik {

using tinyxml2::XMLElement;

namespace {

// Owns a record while it is being read, so that an error frees it.
template <class T, void (*Free)(T*)>
class Reading {
public:
    explicit Reading(T* record) : p_(record) {}
    ~Reading()
    {
        // Null here means the record went to a list through release() or was freed by reset(), so
        // it must not be freed again.
        if (p_ != nullptr) Free(p_);
    }
    // A copy would free the same record twice.
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // Gives up ownership: the caller must hand the pointer to a list or return it at once, as
    // nothing frees it from here on.
    T* release()
    {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    // Frees the record early. readExam and readInstance use it when a merge finds the id in the
    // database and goes on with the found record, so get() gives null from then on.
    void reset()
    {
        if (p_ != nullptr) Free(p_);
        p_ = nullptr;
    }

private:
    T* p_;
};

// Gives plain delete the shape that Reading's Free parameter and FreeAll ask for, for the record
// types that are freed here without a function of their own.
template <class T>
void DeleteRecord(T* record)
{
    delete record;
}

[[noreturn]] void Fail(const XMLElement* e, const std::string& what)
{
    throw DatabaseReadError("line " + std::to_string(e->GetLineNum()) + ", <" + e->Name() + ">: " + what);
}

// The element's text when it holds text only, else the empty text.
std::string_view Value(const XMLElement* e)
{
    // Exactly one child, and that a text node, counts as a value. An element with text and a
    // comment or a nested element beside it reads as empty. The view points into the document's
    // own memory, so it must not outlive the document.
    const tinyxml2::XMLNode* child = e->FirstChild();
    if (child == nullptr || child != e->LastChild() || child->ToText() == nullptr) return {};
    const char* v = child->Value();
    return v != nullptr ? std::string_view(v) : std::string_view();
}

bool Is(const XMLElement* e, const char* name) { return std::string_view(e->Name()) == name; }

// Parses into 64 bits and checks the range before narrowing, so 2147483648 is refused rather than
// wrapping to a negative number. The message quotes at most 40 characters of the value, which
// keeps it short when the file holds something long.
int ToInt(const XMLElement* e, std::string_view text)
{
    std::int64_t v = 0;
    if (!ParseIntStrict(text, v) || v < INT_MIN || v > INT_MAX) {
        std::string what = "\"";
        what.append(text.substr(0, 40));
        what.append("\" is not a whole number in range");
        Fail(e, what);
    }
    return static_cast<int>(v);
}

// A number list of a key, each field read by `read` (which refuses a bad
// one); values past `out` are dropped, as the key's length decides.
template <class T, class Read>
void ToList(const XMLElement* e, std::span<T> out, Read read)
{
    const std::string_view text = Value(e);
    // Clearing first makes a repeated element replace the earlier list instead of mixing with it,
    // and leaves zeros behind a list that is shorter than the array.
    std::fill(out.begin(), out.end(), T{});
    if (text.empty()) return;
    std::size_t at = 0;
    // The field is read before its place is checked, so a bad value past the end of `out` still
    // fails the read. With room for two values, "3,1,2" stores 3 and 1, then parses 2 and drops
    // it. The last field is the one with no comma after it, and the loop ends there.
    for (std::size_t i = 0;; ++i) {
        const std::size_t comma = text.find(',', at);
        const T v = read(e, text.substr(at, comma == std::string_view::npos ? comma : comma - at));
        if (i < out.size()) out[i] = v;
        if (comma == std::string_view::npos) return;
        at = comma + 1;
    }
}

double ToFinite(const XMLElement* e, std::string_view text)
{
    double v = 0;
    // The finite test also refuses an infinity or a NaN, should the parser accept its spelling;
    // either one would spread through each sum it enters.
    if (!ParseDoubleStrict(text, v) || !std::isfinite(v)) {
        std::string what = "\"";
        what.append(text.substr(0, 40));
        what.append("\" is not a number");
        Fail(e, what);
    }
    return v;
}

// A section's weight as the save writes it; no save writes anything else, and
// a weight read leniently would change the section's scores.
double ToWeight(const XMLElement* e, std::string_view text)
{
    // Zero is a valid weight; -0.5 fails the read.
    const double v = ToFinite(e, text);
    if (v < 0) Fail(e, "a weight below 0");
    return v;
}

// Keeps the low eight bits and reads them as signed, without any range error: 44 stays 44, 200
// becomes -56, 256 becomes 0. Fields read through it therefore take an oversized number silently,
// unlike the int fields, for which ToInt fails.
std::int8_t LowByte(int v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF)); }

// Number lists: SplitInts' array form, and the unbounded form of Include.
std::vector<int> SplitAllInts(std::u16string_view text)
{
    std::vector<int> values;
    if (text.empty()) return values;
    // SplitInts fills an array of a given size, so the size is counted beforehand: one piece more
    // than there are commas. "4,7,9" has two commas and gets three places. The empty text has
    // returned above, or it would count as one piece.
    std::size_t pieces = 1;
    for (char16_t c : text)
        if (c == u',') ++pieces;
    values.resize(pieces);
    SplitInts(values, text);
    return values;
}

// As a save will write it, so that a load and a save give the same records
// (a record's name also decides its place in a sorted list).
void Text(const XMLElement* e, auto& field) { field = XmlSafeText(Utf8ToUtf16(Value(e))); }

// The first record from the head for each id, as the list finders give it:
// built at the first lookup, then kept up to date with the records added.
template <class T, auto Id>
class IdIndex {
public:
    // The list is walked on the first call only; later calls answer from the map, whatever list
    // they pass. One index must therefore serve one list until reset(). emplace keeps the entry
    // that is already there, so of two records with the same id the one nearer the head wins.
    template <class L>
    T* find(const L& list, int id)
    {
        if (!built_) {
            for (T* r = list.head; r != nullptr; r = r->next) map_.emplace(r->*Id, r);
            built_ = true;
        }
        auto it = map_.find(id);
        return it == map_.end() ? nullptr : it->second;
    }
    void added(T* record)
    {
        // Before the first lookup there is nothing to update: the record will be in the list by
        // then and the walk will meet it. Afterwards each new record must be reported here, or a
        // second item with the same id in the file would be added again.
        if (built_) map_.emplace(record->*Id, record);
    }
    // Needed when the list behind the index changes, as with the instances of the next exam. The
    // old map would find records that belong to another parent.
    void reset()
    {
        map_.clear();
        built_ = false;
    }

private:
    std::unordered_map<int, T*> map_;
    bool built_ = false;
};

// A sub-section stored without a question count (older files) keeps the
// questions the booklets link to it, or its results would go missing; one no
// booklet links to is dropped.
void SettleUncountedSubSects(Exam* exam)
{
    for (Section* section = exam->sections.head; section != nullptr; section = section->next) {
        for (SubSect* sub = section->subsections.head; sub != nullptr;) {
            // Taken before the sub-section can be removed, since its own link cannot be relied on
            // after that.
            SubSect* next = sub->next;
            if (sub->NumQS < 1) {
                for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next) {
                    const int* links = k->Subsects;
                    // The booklets carry the same questions, so their link counts are not added
                    // up: the largest one stands. Booklets with 5, 5 and 4 links to a sub-section
                    // give it 5 questions, not 14. The clamp keeps the count inside the fixed
                    // array of links.
                    const int linked =
                        static_cast<int>(std::count(links, links + std::clamp(k->Len, 0, kMaxKeyQuestions), sub->ID));
                    sub->NumQS = std::max(sub->NumQS, linked);
                }
                if (sub->NumQS < 1) RemoveSubSect(section, sub);
            }
            sub = next;
        }
    }
}

} // namespace

// Made in a merge only, so a null index_ also serves the readers as the test for a load. The plain
// and the own list of a kind have separate indexes: a plain class 5 does not stand in the way of
// an own class 5.
struct DatabaseReader::MergeIndexes {
    IdIndex<School, &School::ScID> schools, mySchools;
    IdIndex<Class, &Class::CID> classes, myClasses;
    IdIndex<Student, &Student::SID> students, myStudents;
    IdIndex<Teacher, &Teacher::TcID> teachers, myTeachers;
    IdIndex<Exam, &Exam::EID> exams, myExams;
    // Of the exam and the instance being read.
    IdIndex<ExamInstance, &ExamInstance::InstanceID> instances;
    // Keyed by SID, so a merge keeps one scan for each SID in an instance.
    IdIndex<Scan, &Scan::SID> scans;
};

// The cipher is keyed once, here, and then carries its state through the whole document. A reader
// is therefore good for one pass from the start of the file; a second pass, like the merge after
// its trial run, needs a new reader.
DatabaseReader::DatabaseReader(ListRegistry& target, std::u16string_view keyText, ReadMode mode,
                               const DatabaseReadOptions& options, std::uint32_t now)
    : r_(target), mode_(mode), options_(options), now_(now)
{
    cipher_.keyWithText(keyText);
    if (mode_ == ReadMode::Merge) index_ = std::make_unique<MergeIndexes>();
}

// Defined here because destroying the unique_ptr needs the full MergeIndexes type, which is known
// only in this source file.
DatabaseReader::~DatabaseReader() = default;

// The readers ask this after an item's values have been read, not before. Skipping the item unread
// would leave the cipher behind, and the next enciphered value would not decipher.
bool DatabaseReader::plainRosterClosed(bool own) const
{
    // While the plain lists are views, their items would become own records.
    return mode_ == ReadMode::Merge && !own && r_.plainRosterIsView;
}

void DatabaseReader::raiseOwnMax(const XMLElement* e, int id, int& max)
{
    // The loaders hand out the highest own id plus one as the next id, which would overflow from
    // 2147483647. Own ids 3, 9 and 4 leave 9 here, and a load then sets the next id to 10. Items
    // that are dropped later as duplicates count too.
    if (id == INT_MAX) Fail(e, "the id leaves no room for the next own id");
    if (id > max) max = id;
}

int DatabaseReader::plainInt(const XMLElement* e) const { return ToInt(e, Value(e)); }

int DatabaseReader::countInt(const XMLElement* e) const
{
    // No save writes one: the file is damaged, and dropping the key or
    // section would drop its answers and results with it.
    const int v = plainInt(e);
    // Zero passes: readAnswerKey and readSection drop a record whose count is below 1 without
    // failing the read.
    if (v < 0) Fail(e, "a question count below 0");
    return v;
}

std::uint32_t DatabaseReader::plainTime(const XMLElement* e) const
{
    // Two ranges are accepted. Up to 4294967295 the number is taken as it is, so 4000000000 is
    // kept although it does not fit an int. Anything else goes through the signed reading, where
    // -1 becomes 4294967295 and a number beyond both ranges fails.
    std::string_view text = Value(e);
    std::uint64_t u = 0;
    if (ParseUnsignedStrict(text, u) && u <= UINT32_MAX) return static_cast<std::uint32_t>(u);
    return static_cast<std::uint32_t>(ToInt(e, text));
}

std::u16string DatabaseReader::encText(const XMLElement* e)
{
    std::string_view raw = Value(e);
    // An empty value never went through the cipher and does not advance it.
    if (raw.empty()) return {};
    // With deciphering off the cipher is not touched at all, and encInt parses the file's own text
    // as the number.
    if (!options_.decipher) return Utf8ToUtf16(raw);
    // A value that does not decipher ends the read. Going on would be no use, since the values
    // after it depend on the same running state.
    std::optional<std::u16string> plain = cipher_.decryptString(raw);
    if (!plain) Fail(e, "the enciphered value is broken");
    return std::move(*plain);
}

int DatabaseReader::encInt(const XMLElement* e)
{
    std::u16string text = encText(e);
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text) {
        // The cast below keeps only the low byte, so another character could pass for a digit:
        // U+0131 would turn into 0x31, which is "1". Refusing everything above 0x7F rules that out
        // before ToInt sees the text.
        if (c > 0x7F) Fail(e, "the deciphered value is not a number");
        narrow.push_back(static_cast<char>(c));
    }
    return ToInt(e, narrow);
}

// Appends to the target as it goes and undoes nothing when a value fails. The callers provide for
// that: the load reads into a scratch registry, and the merge first makes a trial run into an
// empty one.
void DatabaseReader::readDocument(const XMLElement* root)
{
    // Each part once: the own lists follow the plain ones under the same names.
    std::bitset<8> told;
    // The part's enum value is its bit. DatabasePart runs from 0 to 5, so the eight bits are
    // enough; a longer enum would need a wider set.
    const auto reach = [&](DatabasePart part) {
        const auto bit = static_cast<std::size_t>(part);
        if (!options_.reaching || told.test(bit)) return;
        told.set(bit);
        options_.reaching(part);
    };
    // The file decides the order, not the chain of names below. Keep it that way: the enciphered
    // values have to reach the cipher in the order in which they stand in the file.
    for (const XMLElement* c = root->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        // Visits the children with the given name, in file order, and passes over the others.
        auto each = [&](const char* itemName, auto read) {
            for (const XMLElement* item = c->FirstChildElement(itemName); item != nullptr;
                 item = item->NextSiblingElement(itemName))
                read(item);
        };
        // Tells the caller before the items are read, so that it can show the part while the work
        // is going on. The plain and the own list of a kind count as the same part.
        if (name == "Schools" || name == "MySchools")
            reach(DatabasePart::Schools);
        else if (name == "Classes" || name == "MyClasses")
            reach(DatabasePart::Classes);
        else if (name == "Students" || name == "MyStudents")
            reach(DatabasePart::Students);
        else if (name == "Teachers" || name == "MyTeachers")
            reach(DatabasePart::Teachers);
        else if (name == "Exams" || name == "MyExams")
            reach(DatabasePart::Exams);
        // The second argument of the readers is `own`: it picks the target list and its index, and
        // for classes, students, teachers and exams also raises the highest own id. A list under
        // an unknown name is ignored.
        if (name == "Schools")
            each("School", [&](auto* i) { readSchool(i, false); });
        else if (name == "Classes")
            each("Class", [&](auto* i) { readClass(i, false); });
        else if (name == "Students")
            each("Student", [&](auto* i) { readStudent(i, false); });
        else if (name == "Teachers")
            each("Teacher", [&](auto* i) { readTeacher(i, false); });
        else if (name == "Exams")
            each("Exam", [&](auto* i) { readExam(i, false); });
        else if (name == "MyExams")
            each("Exam", [&](auto* i) { readExam(i, true); });
        else if (name == "MySchools")
            each("School", [&](auto* i) { readSchool(i, true); });
        else if (name == "MyClasses")
            each("Class", [&](auto* i) { readClass(i, true); });
        else if (name == "MyStudents")
            each("Student", [&](auto* i) { readStudent(i, true); });
        else if (name == "MyTeachers")
            each("Teacher", [&](auto* i) { readTeacher(i, true); });
    }
}

// The pattern of the four roster readers: fill a record from the children in any order, drop it if
// its id is below 1, in a merge also drop it if its id is known, and otherwise append it. Each
// early return frees the record through Reading.
void DatabaseReader::readSchool(const XMLElement* item, bool own)
{
    Reading<School, FreeSchool> s(NewSchool());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "ScID"))
            s->ScID = encInt(c);
        else if (Is(c, "GbID") && own)
            s->GbID = encInt(c);
        else if (Is(c, "Name"))
            Text(c, s->Name);
        else if (Is(c, "Type"))
            s->Type = LowByte(plainInt(c));
    }
    if (s->ScID < 1) return;
    // Null in a load, which therefore keeps two items with the same id. Only a merge looks for
    // duplicates, and there the record already in the database stays unchanged.
    auto* index = index_ ? (own ? &index_->mySchools : &index_->schools) : nullptr;
    if (index != nullptr) {
        if (plainRosterClosed(own)) return;
        if (index->find(own ? r_.MySchools : r_.Schools, s->ScID) != nullptr) return;
        index->added(s.get());
    }
    if (own)
        AppendMySchool(r_, s.release());
    else
        AppendSchool(r_, s.release());
}

void DatabaseReader::readClass(const XMLElement* item, bool own)
{
    Reading<Class, FreeClass> k(NewClass());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "CID")) {
            k->CID = encInt(c);
            // Raised as soon as the id is read, so even a class that the merge skips below keeps
            // the next own id clear of its number.
            if (own) raiseOwnMax(c, k->CID, maxMyClassId);
        } else if (Is(c, "GbID") && own)
            k->GbID = encInt(c);
        else if (Is(c, "ClassName"))
            Text(c, k->ClassName);
        else if (Is(c, "ScID"))
            k->ScID = encInt(c);
        else if (Is(c, "TcID"))
            k->TcID = encInt(c);
        else if (Is(c, "GradeID"))
            k->GradeID = encInt(c);
    }
    if (k->CID < 1) return;
    auto* index = index_ ? (own ? &index_->myClasses : &index_->classes) : nullptr;
    if (index != nullptr) {
        if (plainRosterClosed(own)) return;
        if (index->find(own ? r_.MyClasses : r_.Classes, k->CID) != nullptr) return;
        index->added(k.get());
    }
    // Own classes go into a sorted list and plain ones to the end of theirs. The insert has to
    // wait until all children are read, as the fields that decide the place may come late.
    if (own)
        InsertMyClassSorted(r_, k.release(), EqualKeys::Last);
    else
        AppendClass(r_, k.release());
}

void DatabaseReader::readStudent(const XMLElement* item, bool own)
{
    Reading<Student, FreeStudent> s(NewStudent());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "SID")) {
            s->SID = encInt(c);
            if (own) raiseOwnMax(c, s->SID, maxMyStudentId);
        } else if (Is(c, "PUID"))
            s->PUID = encInt(c);
        else if (Is(c, "GbID") && own)
            s->GbID = encInt(c);
        else if (Is(c, "Name"))
            Text(c, s->Name);
        else if (Is(c, "NatID"))
            Text(c, s->NatID);
        else if (Is(c, "SMSID"))
            Text(c, s->SMSID);
        else if (Is(c, "PName"))
            Text(c, s->PName);
        else if (Is(c, "PLast"))
            Text(c, s->PLast);
        else if (Is(c, "PSMSID"))
            Text(c, s->PSMSID);
        else if (Is(c, "Last"))
            Text(c, s->Last);
        else if (Is(c, "ScID"))
            s->ScID = encInt(c);
        else if (Is(c, "CID"))
            s->CID = encInt(c);
        else if (Is(c, "ZembrikID"))
            s->ZembrikID = plainInt(c);
        else if (Is(c, "MyENA"))
            s->MyENA = encInt(c);
        else if (Is(c, "Include")) {
            // A repeated Include replaces the earlier list.
            FreeAll(s->includes, DeleteRecord<IncludeEntry>);
            // The deciphered list "12,15" gives two entries, for exam 12 and then exam 15. An
            // empty value leaves the student without any, because the earlier ones were freed just
            // above.
            for (int id : SplitAllInts(encText(c))) {
                IncludeEntry* entry = NewIncludeEntry();
                entry->ExamID = id;
                AppendIncludeEntry(s.get(), entry);
            }
        }
    }
    if (s->SID < 1) return;
    auto* index = index_ ? (own ? &index_->myStudents : &index_->students) : nullptr;
    if (index != nullptr) {
        if (plainRosterClosed(own)) return;
        // A known student is skipped as a whole: neither the fields nor the Include entries of the
        // file's item reach the record in the database.
        if (index->find(own ? r_.MyStudents : r_.Students, s->SID) != nullptr) return;
        index->added(s.get());
    }
    if (own)
        AppendMyStudent(r_, s.release());
    else
        AppendStudent(r_, s.release());
}

void DatabaseReader::readTeacher(const XMLElement* item, bool own)
{
    Reading<Teacher, FreeTeacher> t(NewTeacher());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "TcID")) {
            t->TcID = encInt(c);
            if (own) raiseOwnMax(c, t->TcID, maxMyTeacherId);
        } else if (Is(c, "GbID") && own)
            t->GbID = encInt(c);
        else if (Is(c, "Name"))
            Text(c, t->Name);
        else if (Is(c, "Last"))
            Text(c, t->Last);
        else if (Is(c, "ScID"))
            t->ScID = encInt(c);
        else if (Is(c, "CID"))
            t->CID = encInt(c);
        else if (Is(c, "DName"))
            Text(c, t->DName);
    }
    if (t->TcID < 1) return;
    auto* index = index_ ? (own ? &index_->myTeachers : &index_->teachers) : nullptr;
    if (index != nullptr) {
        if (plainRosterClosed(own)) return;
        if (index->find(own ? r_.MyTeachers : r_.Teachers, t->TcID) != nullptr) return;
        index->added(t.get());
    }
    // As with classes, own teachers are sorted in and plain ones appended, after all fields are
    // known.
    if (own)
        InsertMyTeacherSorted(r_, t.release(), EqualKeys::Last);
    else
        AppendTeacher(r_, t.release());
}

// Reads one exam, in a merge possibly into an exam the database already has. In that case its
// simple values overwrite those of the found exam and new instances are added, while its keys,
// sections, Fib and Essay questions are read and thrown away, so those of the database stay.
void DatabaseReader::readExam(const XMLElement* item, bool own)
{
    const bool merge = mode_ == ReadMode::Merge;
    Reading<Exam, FreeExam> fresh(NewExam());
    Exam* exam = fresh.get();
    bool present = false;
    auto* examIndex = index_ ? (own ? &index_->myExams : &index_->exams) : nullptr;
    // The instance index still describes the previous exam and must forget it before this one's
    // instances are looked up.
    if (index_) index_->instances.reset();

    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        if (name == "EID") {
            int id = encInt(c);
            if (own) raiseOwnMax(c, id, maxMyExamId);
            // Once the exam was found, a further EID is deciphered but must not change the id of a
            // record that sits in a list.
            if (present) continue;
            exam->EID = id;
            if (merge && id >= 1) {
                Exam* found = examIndex->find(own ? r_.MyExams : r_.Exams, id);
                if (found != nullptr) {
                    // The found exam takes over from here on, and what was read into the fresh one
                    // goes with it. The matching thus counts on EID standing before the other
                    // children. `fresh` is empty afterwards, which is why the end of the method
                    // returns early when `present` is set.
                    fresh.reset();
                    exam = found;
                    present = true;
                    index_->instances.reset();
                }
            }
        } else if (name == "IID")
            exam->IID = encInt(c);
        else if (name == "ExamName")
            Text(c, exam->ExamName);
        else if (name == "Info")
            Text(c, exam->Info);
        else if (name == "ETS")
            Text(c, exam->ETS);
        else if (name == "Type")
            (own ? exam->MyType : exam->Type) = LowByte(plainInt(c));
        else if (name == "Evaluation")
            exam->Evaluation = LowByte(plainInt(c));
        else if (name == "SUC")
            exam->SUC = plainInt(c);
        else if (name == "Published")
            exam->Published = plainInt(c);
        else if (name == "DeletedFromInternet")
            exam->DeletedFromInternet = plainInt(c);
        else if (name == "Locked")
            exam->Locked = plainInt(c);
        else if (name == "SsnCnt") {
            std::int8_t count = LowByte(plainInt(c));
            // A count standing directly under the exam belongs to session group 1. An existing
            // group 1 is updated, so this element and an entry in Sessions do not produce two
            // sessions for the same group.
            SsnInfo* session = FindSession(exam, 1);
            if (session == nullptr) {
                session = NewSession();
                AppendSession(exam, session);
            }
            session->SsnCnt = count;
            session->SsnGrp = 1;
        } else if (name == "Sessions") {
            for (const XMLElement* s = c->FirstChildElement("SsnInfo"); s != nullptr;
                 s = s->NextSiblingElement("SsnInfo"))
                readSession(s, exam);
        } else if (name == "CreatedBy")
            exam->CreatedBy = plainInt(c);
        else if (name == "CreatedName")
            Text(c, exam->CreatedName);
        else if (name == "CreatedLastName")
            Text(c, exam->CreatedLastName);
        else if (name == "CreatedSchoolId")
            exam->CreatedSchoolId = plainInt(c);
        else if (name == "ATTID")
            exam->ATTID = plainInt(c);
        else if (name == "GradeID")
            exam->GradeID = LowByte(encInt(c));
        else if (name == "CrsID")
            exam->CrsID = LowByte(encInt(c));
        else if (name == "NumWPT")
            exam->NumWPT = encInt(c);
        else if (name == "GlobalID")
            exam->GlobalID = plainInt(c);
        else if (name == "MHavremontEID")
            exam->MHavremontEID = plainInt(c);
        else if (name == "MHavremontIID")
            exam->MHavremontIID = plainInt(c);
        else if (name == "ExamInstance")
            readInstance(c, exam);
        else if (name == "AnswerKey") {
            // Read even when the exam is already present, because its answers are enciphered and
            // the cipher has to move past them. The same holds for the Fib and Essay items below.
            AnswerKey* key = readAnswerKey(c);
            if (key == nullptr) continue;
            if (present)
                delete key;
            else
                AppendAnswerKey(exam, key);
        } else if (name == "TopicTree") {
            // Can be skipped unread, unlike a key: readTopicMap takes plain values only, so the
            // cipher does not fall out of step.
            if (merge) continue;
            ExamTreeMap* map = readTopicMap(c);
            // The earlier map is freed after the new one was read in full, so a failure in between
            // leaves the exam with one valid map.
            if (exam->topicMap != nullptr) FreeExamTreeMap(exam->topicMap);
            exam->topicMap = map;
        } else if (name == "Section") {
            Section* section = readSection(c);
            if (section == nullptr) continue;
            if (present)
                FreeSection(section);
            else
                AppendSection(exam, section);
        } else if (name == "Fib") {
            Fib* fib = readFib(c);
            if (fib == nullptr) continue;
            if (present)
                delete fib;
            else
                AppendFibQuestion(exam, fib);
        } else if (name == "Essay") {
            Essay* essay = readEssay(c);
            if (essay == nullptr) continue;
            if (present)
                delete essay;
            else
                AppendEssayQuestion(exam, essay);
        }
    }

    if (present || exam->EID < 1) return;
    // Waits for the end of the exam because it counts links in the booklets, and an AnswerKey may
    // follow the Section it refers to.
    SettleUncountedSubSects(exam);
    // Applies to catalogue exams in a load. If the first booklet has topic links, they are copied
    // to the others and the map read from the file gives way to one built from the topic trees;
    // without a builder the exam is left with no map.
    if (!merge && !own) {
        AnswerKey* bookletA = exam->answerKeys.head;
        if (bookletA != nullptr && bookletA->TEs != 0) {
            exam->ATTID = 1;
            CopyTopicLinksFromBookletA(exam);
            if (exam->topicMap != nullptr) FreeExamTreeMap(exam->topicMap);
            exam->topicMap = options_.buildTopicMap ? options_.buildTopicMap(exam) : nullptr;
        }
    }
    SettleBookletLinks(exam);
    if (examIndex != nullptr) examIndex->added(exam);
    if (own)
        AppendMyExam(r_, fresh.release());
    else
        AppendExam(r_, fresh.release());
}

void DatabaseReader::readSession(const XMLElement* item, Exam* exam)
{
    std::int8_t count = 0;
    int group = 0;
    std::string_view sections;
    // Collected in locals first, because the group that says which session to change may come
    // after the count and the sections.
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "SsnCnt"))
            count = LowByte(plainInt(c));
        else if (Is(c, "SsnGrp"))
            group = plainInt(c);
        else if (Is(c, "Sections"))
            sections = Value(c);
    }
    // An entry without a group of at least 1 is ignored.
    if (group < 1) return;
    SsnInfo* session = FindSession(exam, group);
    if (session == nullptr) {
        session = NewSession();
        AppendSession(exam, session);
    }
    session->SsnCnt = count;
    session->SsnGrp = group;
    SplitInts(session->Sections, Utf8ToUtf16(sections));
}

// Works like readExam one level down: in a merge a known InstanceID switches to the instance in
// the database, and the file's children are then read straight into it. InstanceID has to come
// before the scans, or they would be freed together with the fresh instance.
void DatabaseReader::readInstance(const XMLElement* item, Exam* exam)
{
    const bool merge = mode_ == ReadMode::Merge;
    Reading<ExamInstance, FreeExamInstance> fresh(NewExamInstance());
    ExamInstance* instance = fresh.get();
    bool present = false;
    if (index_) index_->scans.reset();

    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        if (name == "InstanceID") {
            int id = plainInt(c);
            if (!present) {
                instance->InstanceID = id;
                if (merge && id >= 1) {
                    if (ExamInstance* found = index_->instances.find(exam->instances, id); found != nullptr) {
                        fresh.reset();
                        instance = found;
                        present = true;
                        // The scans are now those of the found instance, so an index built for the
                        // fresh one would miss them.
                        index_->scans.reset();
                    }
                }
            }
            if (merge) instance->LastModified = now_;
        } else if (name == "ITS")
            Text(c, instance->ITS);
        else if (name == "CTS")
            instance->CTS = plainTime(c);
        else if (name == "STS")
            Text(c, instance->STS);
        else if (name == "SendStatus")
            instance->SendStatus = plainInt(c);
        else if (name == "LastModified")
            instance->LastModified = plainTime(c);
        else if (name == "Scan")
            readScan(c, exam, instance);
        else if (name == "Eval")
            readEval(c, instance);
        else if (name == "EvalSchool")
            readEvalSchool(c, instance);
        else if (name == "EvalClass")
            readEvalClass(c, instance);
    }
    // A found instance is already in the exam's list; appending it again would link it twice.
    if (present || instance->InstanceID < 1) return;
    if (index_) index_->instances.added(instance);
    AppendExamInstance(exam, fresh.release());
}

// Serves both the exam's questions and the answers on a scan. The caller owns the result; null
// means that Section or Index was below 1, and the item is left out.
Fib* DatabaseReader::readFib(const XMLElement* item)
{
    auto answer = [this](const XMLElement* e) { return encText(e); };
    Reading<Fib, DeleteRecord<Fib>> x(NewFib());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "Section"))
            x->Section = plainInt(c);
        else if (Is(c, "Index"))
            x->Index = plainInt(c);
        else if (Is(c, "Numblanks"))
            x->Numblanks = plainInt(c);
        else if (Is(c, "Set"))
            x->Set = plainInt(c);
        else if (Is(c, "Type"))
            x->Type = plainInt(c);
        else if (Is(c, "Answer"))
            x->Answer.assign(answer(c));
    }
    if (x->Section < 1 || x->Index < 1) return nullptr;
    return x.release();
}

// The same contract as readFib: null for an item without a usable Section and Index, otherwise a
// record the caller has to delete or append.
Essay* DatabaseReader::readEssay(const XMLElement* item)
{
    Reading<Essay, DeleteRecord<Essay>> x(NewEssay());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "Section"))
            x->Section = plainInt(c);
        else if (Is(c, "Index"))
            x->Index = plainInt(c);
        else if (Is(c, "NumRubrikItems"))
            x->NumRubrikItems = plainInt(c);
        else if (Is(c, "Set"))
            x->Set = plainInt(c);
        else if (Is(c, "Type"))
            x->Type = plainInt(c);
        else if (Is(c, "Answer"))
            x->Answer.assign(encText(c));
    }
    if (x->Section < 1 || x->Index < 1) return nullptr;
    return x.release();
}

void DatabaseReader::readScan(const XMLElement* item, Exam* /*exam*/, ExamInstance* instance)
{
    Reading<Scan, FreeScan> s(NewScan());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        if (name == "SID")
            s->SID = encInt(c);
        else if (name == "Set")
            s->Set = plainInt(c); // as read: BookletOfSheet decides its key
        else if (name == "Answers")
            Text(c, s->Answers);
        else if (name == "BDate")
            Text(c, s->BDate);
        else if (name == "ECode")
            Text(c, s->ECode);
        else if (name == "Fib") {
            if (Fib* fib = readFib(c)) AppendScanFib(s.get(), fib);
        } else if (name == "Essay") {
            if (Essay* essay = readEssay(c)) AppendScanEssay(s.get(), essay);
        }
    }
    // Checked after all children, so that the enciphered answers in a dropped scan have still gone
    // through the cipher.
    if (s->SID < 1) return;
    if (index_) {
        if (index_->scans.find(instance->scans, s->SID) != nullptr) return;
        index_->scans.added(s.get());
        // Reached only by a scan that is really new to the instance; a duplicate has returned
        // above without this stamp.
        instance->LastModified = now_;
    }
    AppendScan(instance, s.release());
}

// Shared by the results of sections, schools and classes. All its values are plain, and a topic id
// below 1 gives null, which the callers skip.
EvalTopic* DatabaseReader::readEvalTopic(const XMLElement* item)
{
    Reading<EvalTopic, DeleteRecord<EvalTopic>> t(NewEvalTopic());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "TopicID"))
            t->TopicID = plainInt(c);
        else if (Is(c, "NCorr"))
            t->NCorr = plainInt(c);
        else if (Is(c, "NWrong"))
            t->NWrong = plainInt(c);
        else if (Is(c, "NEmpty"))
            t->NEmpty = plainInt(c);
    }
    if (t->TopicID < 1) return nullptr;
    return t.release();
}

// Reads one student's results with their sections. Fractions are stored as whole numbers:
// thousandths for Score and the values from HP to SBS, hundredths for Net. A stored Score of 87654
// becomes 87.654 and a stored Net of 1225 becomes 12.25.
void DatabaseReader::readEval(const XMLElement* item, ExamInstance* instance)
{
    Reading<Eval, FreeEval> ev(NewEval());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        if (Is(c, "SID"))
            ev->SID = encInt(c);
        else if (Is(c, "EvaluatedAt"))
            ev->EvaluatedAt = plainInt(c);
        else if (Is(c, "EvalSect")) {
            Reading<EvalSect, FreeEvalSect> s(NewEvalSect());
            for (const XMLElement* f = c->FirstChildElement(); f != nullptr; f = f->NextSiblingElement()) {
                std::string_view name = f->Name();
                if (name == "SectionID")
                    s->SectionID = plainInt(f);
                else if (name == "Score")
                    s->Score = encInt(f) * 0.001;
                else if (name == "Net")
                    s->Net = encInt(f) * 0.01;
                else if (name == "Correct")
                    s->Correct = encInt(f);
                else if (name == "Wrong")
                    s->Wrong = encInt(f);
                else if (name == "Empty")
                    s->Empty = encInt(f);
                else if (name == "HP")
                    s->HP = encInt(f) * 0.001;
                else if (name == "SP")
                    s->SP = encInt(f) * 0.001;
                else if (name == "ASP")
                    s->ASP = encInt(f) * 0.001;
                else if (name == "TASP")
                    s->TASP = encInt(f) * 0.001;
                else if (name == "SBS")
                    s->SBS = encInt(f) * 0.001;
                else if (name == "ClassOrder")
                    s->ClassOrder = encInt(f);
                else if (name == "SchoolOrder")
                    s->SchoolOrder = encInt(f);
                else if (name == "EvalTopic") {
                    if (EvalTopic* t = readEvalTopic(f)) AppendEvalSectTopic(s.get(), t);
                }
            }
            // ClassOrder decides whether the section counts as evaluated: below 1 it is freed with
            // its topics at the end of this pass, although all its values were read.
            if (s->ClassOrder >= 1) AppendEvalSect(ev.get(), s.release());
        }
    }
    if (ev->SID >= 1) AppendEval(instance, ev.release());
}

// One record per school and section, scaled as in readEval: an AvrScore of 71250 becomes 71.25, an
// AvrNet of 1833 becomes 18.33. The id and the averages are enciphered, the section and the counts
// are not; mixing the two up would break each enciphered value that follows.
void DatabaseReader::readEvalSchool(const XMLElement* item, ExamInstance* instance)
{
    Reading<EvalSchool, FreeEvalSchool> s(NewEvalSchool());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        if (name == "ScID")
            s->ScID = encInt(c);
        else if (name == "SectionID")
            s->SectionID = plainInt(c);
        else if (name == "EvaluatedAt")
            s->EvaluatedAt = plainInt(c);
        else if (name == "AvrScore")
            s->AvrScore = encInt(c) * 0.001;
        else if (name == "AvrNet")
            s->AvrNet = encInt(c) * 0.01;
        else if (name == "TotalParts")
            s->TotalParts = plainInt(c);
        else if (name == "TotalClassParts")
            s->TotalClassParts = plainInt(c);
        else if (name == "EvalTopic") {
            if (EvalTopic* t = readEvalTopic(c)) AppendEvalSchoolTopic(s.get(), t);
        }
    }
    if (s->ScID >= 1) AppendEvalSchool(instance, s.release());
}

// The counterpart for classes. SchoolOrder is a plain number here but an enciphered one in
// readEval's sections, so the two readers cannot share that branch.
void DatabaseReader::readEvalClass(const XMLElement* item, ExamInstance* instance)
{
    Reading<EvalClass, FreeEvalClass> s(NewEvalClass());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        if (name == "CID")
            s->CID = encInt(c);
        else if (name == "SectionID")
            s->SectionID = plainInt(c);
        else if (name == "EvaluatedAt")
            s->EvaluatedAt = plainInt(c);
        else if (name == "AvrScore")
            s->AvrScore = encInt(c) * 0.001;
        else if (name == "AvrNet")
            s->AvrNet = encInt(c) * 0.01;
        else if (name == "SchoolOrder")
            s->SchoolOrder = plainInt(c);
        else if (name == "TotalParts")
            s->TotalParts = plainInt(c);
        else if (name == "EvalTopic") {
            if (EvalTopic* t = readEvalTopic(c)) AppendEvalClassTopic(s.get(), t);
        }
    }
    if (s->CID >= 1) AppendEvalClass(instance, s.release());
}

// Reads one booklet's key, then brings it into a state the rest of the program can index without
// checks: Len is capped, the tails are cleared and the order is verified. Null means that Set or
// Len was below 1. Order entries count from 0, so for four questions "3,2,1,0" is fine, while
// "3,2,1,4" fails with "entry 4 (4) is outside 0..3".
AnswerKey* DatabaseReader::readAnswerKey(const XMLElement* item)
{
    Reading<AnswerKey, DeleteRecord<AnswerKey>> k(NewAnswerKey());
    const XMLElement* order = nullptr;
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        if (name == "Set")
            k->Set = plainInt(c);
        else if (name == "Len")
            k->Len = countInt(c);
        else if (name == "Section")
            k->Section = plainInt(c);
        else if (name == "Answers")
            k->Answers.assign(encText(c));
        else if (name == "OEs")
            k->OEs = plainInt(c);
        else if (name == "Order") {
            ToList(c, std::span<int>(k->Order), ToInt);
            // Kept so that a bad entry, which can be judged only once Len is known, is reported
            // with the line of the Order element.
            order = c;
        } else if (name == "TEs")
            k->TEs = plainInt(c);
        else if (name == "Topics")
            ToList(c, std::span<int>(k->Topics), ToInt);
        else if (name == "SEs")
            k->SEs = plainInt(c);
        else if (name == "Subsects")
            ToList(c, std::span<int>(k->Subsects), ToInt);
        else if (name == "QWs")
            k->QWs = plainInt(c);
        else if (name == "Qweights")
            ToList(c, std::span<double>(k->Qweights), ToFinite);
    }
    if (k->Set < 1 || k->Len < 1) return nullptr;
    // Every per-question list holds at most this many values; a larger count
    // would send later readers of the key past them.
    if (k->Len > kMaxKeyQuestions) k->Len = kMaxKeyQuestions;
    // Values past the key's length are not saved: kept, they would reach
    // the other booklets through their orders and change on every save.
    const int n = k->Len;
    // Has to follow the cap on Len: with n at most kMaxKeyQuestions, the start of each range
    // cannot lie past its end. For a Len of 3, the Topics "5,6,7,8" end as 5, 6, 7, 0.
    std::fill(k->Order + n, k->Order + kMaxKeyQuestions, 0);
    std::fill(k->Topics + n, k->Topics + kMaxKeyQuestions, 0);
    std::fill(k->Subsects + n, k->Subsects + kMaxKeyQuestions, 0);
    std::fill(k->Qweights + n, k->Qweights + kMaxKeyQuestions, 0.0);
    // An entry outside the key would map a booklet's answer to a question
    // it does not have.
    for (int i = 0; i < n; ++i)
        if (k->Order[i] < 0 || k->Order[i] >= n)
            Fail(order, "entry " + std::to_string(i + 1) + " (" + std::to_string(k->Order[i]) + ") is outside 0.." +
                            std::to_string(n - 1));
    // The booklets follow an order read without its flag, and a save writes
    // it only with the flag: set the flag, or the next load maps otherwise.
    if (k->OEs == 0 && std::any_of(k->Order, k->Order + n, [](int v) { return v != 0; })) k->OEs = 1;
    return k.release();
}

// Builds a section with its sub-sections. A section with an id or a question count below 1 gives
// null and is freed along with the sub-sections already attached; the caller owns any other
// result.
Section* DatabaseReader::readSection(const XMLElement* item)
{
    Reading<Section, FreeSection> s(NewSection());
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        if (name == "SectionID")
            s->SectionID = plainInt(c);
        else if (name == "Session")
            s->Session = plainInt(c);
        else if (name == "NumQS")
            s->NumQS = countInt(c);
        else if (name == "Name")
            Text(c, s->Name);
        else if (name == "Weight")
            s->Weight = ToWeight(c, Value(c));
        else if (name == "ScholarshipWeight")
            s->ScholarshipWeight = plainInt(c);
        else if (name == "SubSect") {
            Reading<SubSect, DeleteRecord<SubSect>> sub(NewSubSect());
            for (const XMLElement* f = c->FirstChildElement(); f != nullptr; f = f->NextSiblingElement()) {
                if (Is(f, "ID"))
                    sub->ID = plainInt(f);
                else if (Is(f, "NumQS"))
                    sub->NumQS = plainInt(f);
                else if (Is(f, "Name"))
                    Text(f, sub->Name);
            }
            // A count below 1 is settled from the booklets once the exam is read.
            if (sub->ID >= 1) {
                // Zero marks the count as open, also where the file has a negative one.
                // SettleUncountedSubSects later replaces it with the number of linked questions or
                // removes the sub-section.
                if (sub->NumQS < 1) sub->NumQS = 0;
                AppendSubSect(s.get(), sub.release());
            }
        }
    }
    if (s->SectionID < 1 || s->NumQS < 1) return nullptr;
    return s.release();
}

// Takes the direct Topic children as the roots, at level 1, and sorts them in. The grade of 0
// passed along has no effect, since readTopic uses the parent's grade from level 2 on.
ExamTreeMap* DatabaseReader::readTopicMap(const XMLElement* item)
{
    Reading<ExamTreeMap, FreeExamTreeMap> map(NewExamTreeMap());
    for (const XMLElement* c = item->FirstChildElement("Topic"); c != nullptr; c = c->NextSiblingElement("Topic"))
        InsertExamTreeMapRootSorted(map.get(), readTopic(c, 1, 0));
    return map.release();
}

// Reads a topic and, by calling itself, the topics below it. Children are appended in file order,
// unlike the sorted roots. There is no check of the id here: a topic without one stays in the map.
Topic* DatabaseReader::readTopic(const XMLElement* item, int level, int parentGrade)
{
    Reading<Topic, FreeTopicNode> node(NewTopicNode());
    node->Level = level;
    // A whole tree has one grade, that of its root. Each level passes its grade on at the moment a
    // child is met, so the root's Grade element has to stand before its Topic children; a Grade on
    // a deeper topic is ignored. The level test on Topic also ends the recursion at kTopicLevels,
    // however deeply the file nests.
    if (level > 1) node->Grade = parentGrade;
    for (const XMLElement* c = item->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        std::string_view name = c->Name();
        if (name == "ID")
            node->ID = plainInt(c);
        else if (name == "altID")
            node->altID = plainInt(c);
        else if (name == "Grade" && level == 1)
            node->Grade = plainInt(c);
        else if (name == "Desc")
            Text(c, node->Desc);
        else if (name == "altType")
            Text(c, node->altType);
        else if (name == "Topic" && level < kTopicLevels)
            AppendTopicChild(node.get(), readTopic(c, level + 1, node->Grade));
    }
    return node.release();
}

} // namespace zembrik
