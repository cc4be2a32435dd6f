/*
 * Reads a ZembrikSchools XML file into a staged registry and, as a separate step, puts its lists
 * in place of the live ones. While reading, helpers throw a ReadFault at the first wrong number;
 * ReadMySchoolXml() turns it into a problem with its line, and hands out the staged registry only
 * when the whole file passed. AdoptMySchoolFile() accepts only such a result, makes a backup
 * before it clears anything, then swaps in the lists with their next ids and saves the database.
 */
#include "imports/my_school_file.h"

#include "model/database_save.h"
#include "model/number_lists.h"
#include "model/number_text.h"
#include "model/roster_identity.h"
#include "model/utf.h"

#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace zembrik {
namespace {

using tinyxml2::XMLElement;

// 256 MiB. The file is read into memory as a whole, so its size is checked first.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

// Thrown by value with a pointer into the XML document, so it must be caught while that document
// still exists.
struct ReadFault {
    MySchoolFileProblem problem;
    const XMLElement* at;
};

// The element's text when it holds text only, else the empty text.
std::string_view Value(const XMLElement* e)
{
    // Exactly one child, and that a text: an element with nested elements, or with a comment
    // beside its text, counts as empty. The view points into the document.
    const tinyxml2::XMLNode* child = e->FirstChild();
    if (child == nullptr || child != e->LastChild() || child->ToText() == nullptr) return {};
    const char* v = child->Value();
    return v != nullptr ? std::string_view(v) : std::string_view();
}

bool Is(const XMLElement* e, std::string_view name) { return name == e->Name(); }

int Whole(const XMLElement* e)
{
    std::int64_t v = 0;
    // The range test comes before the cast, so a number beyond int is a fault and is not cut.
    if (!ParseIntStrict(Value(e), v) || v < INT_MIN || v > INT_MAX) throw ReadFault{MySchoolFileProblem::NotWhole, e};
    return static_cast<int>(v);
}

// An own id; the next id must still fit.
int Id(const XMLElement* e)
{
    const int v = Whole(e);
    // The next id is the largest one plus 1, which would overflow from INT_MAX.
    if (v == INT_MAX) throw ReadFault{MySchoolFileProblem::IdTooLarge, e};
    return v;
}

void Text(const XMLElement* e, auto& field) { field.setUtf8(Value(e)); }

// Holds a record that is not in a list yet. It frees the record when a ReadFault passes through or
// when the record is dropped for want of an id; release() hands it to a list.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* record) : p(record) {}
    ~Owned()
    {
        if (p != nullptr) Free(p);
    }
    // A copy would free the same record twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* release() { return std::exchange(p, nullptr); }
};

void Includes(Student* s, std::u16string_view text)
{
    if (text.empty()) return;
    // One slot for each comma plus one, so "4,,9" makes three entries.
    std::vector<int> values(static_cast<std::size_t>(std::count(text.begin(), text.end(), u',')) + 1);
    SplitInts(values, text);
    for (int v : values) {
        IncludeEntry* entry = NewIncludeEntry();
        entry->ExamID = v;
        AppendIncludeEntry(s, entry);
    }
}

// The largest ids among the records kept, 0 where there are none; the next ids are worked out from
// them.
struct Maxima {
    int cls = 0, student = 0, teacher = 0;
};

void ReadSchool(ListRegistry& r, const XMLElement* e)
{
    Owned<School, FreeSchool> s(NewSchool());
    // Unknown elements are passed over, and a repeated one overwrites the earlier. Type keeps the
    // low 8 bits as a signed byte, so 200 is stored as -56.
    for (const XMLElement* f = e->FirstChildElement(); f != nullptr; f = f->NextSiblingElement()) {
        if (Is(f, "SchoolID"))
            s.p->ScID = Whole(f);
        else if (Is(f, "Name"))
            Text(f, s.p->Name);
        else if (Is(f, "Type"))
            s.p->Type = static_cast<std::int8_t>(static_cast<std::uint8_t>(Whole(f) & 0xFF));
    }
    // A school without a positive id is not added, and the holder frees it.
    if (s.p->ScID >= 1) AppendMySchool(r, s.release());
}

void ReadClass(ListRegistry& r, const XMLElement* e, Maxima& max)
{
    Owned<Class, FreeClass> c(NewClass());
    for (const XMLElement* f = e->FirstChildElement(); f != nullptr; f = f->NextSiblingElement()) {
        if (Is(f, "ClassID"))
            c.p->CID = Id(f);
        else if (Is(f, "ClassName"))
            Text(f, c.p->ClassName);
        else if (Is(f, "SchoolID"))
            c.p->ScID = Whole(f);
        else if (Is(f, "TeacherID"))
            c.p->TcID = Whole(f);
        else if (Is(f, "GradeID"))
            c.p->GradeID = Whole(f);
    }
    if (c.p->CID < 1) return;
    // A class that names no school, or school 0, goes to school 1.
    if (c.p->ScID == 0) c.p->ScID = 1;
    // Taken before release(), which leaves c.p null.
    max.cls = std::max(max.cls, c.p->CID);
    // The file's order is kept: linked at the tail, not at the sorted place.
    LinkAtTail(r.MyClasses, c.release());
}

void ReadStudent(ListRegistry& r, const XMLElement* e, Maxima& max)
{
    Owned<Student, FreeStudent> s(NewStudent());
    Student* p = s.p;
    for (const XMLElement* f = e->FirstChildElement(); f != nullptr; f = f->NextSiblingElement()) {
        if (Is(f, "StudentID")) {
            p->SID = Id(f);
        } else if (Is(f, "FirstName")) {
            Text(f, p->Name);
        } else if (Is(f, "LastName")) {
            Text(f, p->Last);
        } else if (Is(f, "SchoolID")) {
            p->ScID = Whole(f);
        } else if (Is(f, "ClassID")) {
            p->CID = Whole(f);
        } else if (Is(f, "StudentNo")) {
            p->ZembrikID = Id(f);
            // StudentID and StudentNo both set the SID, so the one that stands later in the
            // element wins.
            p->SID = p->ZembrikID;
        } else if (Is(f, "Username")) {
            Text(f, p->Username);
        } else if (Is(f, "NatID")) {
            Text(f, p->NatID);
        } else if (Is(f, "SMSID")) {
            Text(f, p->SMSID);
        } else if (Is(f, "PName")) {
            Text(f, p->PName);
        } else if (Is(f, "PLast")) {
            Text(f, p->PLast);
        } else if (Is(f, "PSMSID")) {
            Text(f, p->PSMSID);
        } else if (Is(f, "MyENA")) {
            p->MyENA = Whole(f);
        } else if (Is(f, "Include")) {
            // A later Include replaces an earlier one, as every other field.
            while (IncludeEntry* old = p->includes.head) {
                // Takes the head out of the list each time; the loop ends when the list is empty.
                RemoveIncludeEntry(p, old);
            }
            Includes(p, Utf8ToUtf16(Value(f)));
        }
    }
    // Checked after all fields, since either id element may come last. A pupil without a positive
    // SID is dropped and does not count for the largest id.
    if (p->SID < 1) return;
    if (p->ScID == 0) p->ScID = 1;
    max.student = std::max(max.student, p->SID);
    AppendMyStudent(r, s.release());
}

void ReadTeacher(ListRegistry& r, const XMLElement* e, Maxima& max)
{
    Owned<Teacher, FreeTeacher> t(NewTeacher());
    for (const XMLElement* f = e->FirstChildElement(); f != nullptr; f = f->NextSiblingElement()) {
        if (Is(f, "TeacherID"))
            t.p->TcID = Id(f);
        else if (Is(f, "FirstName"))
            Text(f, t.p->Name);
        else if (Is(f, "LastName"))
            Text(f, t.p->Last);
        else if (Is(f, "SchoolID"))
            t.p->ScID = Whole(f);
        else if (Is(f, "ClassID"))
            t.p->CID = Whole(f);
        else if (Is(f, "DisplayName"))
            Text(f, t.p->DName);
        else if (Is(f, "Username"))
            Text(f, t.p->Username);
    }
    // As for classes, a teacher without a positive id is dropped; here a missing school is left as
    // it is.
    if (t.p->TcID < 1) return;
    max.teacher = std::max(max.teacher, t.p->TcID);
    LinkAtTail(r.MyTeachers, t.release());
}

template <class Reader>
void Each(const XMLElement* group, const char* name, Reader read)
{
    // Looks at direct children only. A ReadFault from `read` ends the walk and goes on to the
    // caller.
    for (const XMLElement* e = group->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        if (Is(e, name)) read(e);
}

} // namespace

MySchoolFileRead ReadMySchoolFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // The error code form does not throw for a missing file; the failure shows in `ec` and is
    // tested with the stream below.
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in || size > kMaxFileBytes) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error part of the way would leave a cut text, which must not reach the parser.
    if (in.bad()) return {};
    return ReadMySchoolXml(bytes);
}

MySchoolFileRead ReadMySchoolXml(std::string_view text)
{
    MySchoolFileRead out;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        out.problem = MySchoolFileProblem::NotXml;
        out.line = doc.ErrorLineNum();
        // Copied into the result, because the parser's text goes away with the document.
        out.xmlError = doc.ErrorStr() != nullptr ? doc.ErrorStr() : "";
        return out;
    }
    const XMLElement* root = doc.RootElement();
    if (root == nullptr || !Is(root, "ZembrikSchools")) {
        out.result = 2;
        out.problem = MySchoolFileProblem::WrongRoot;
        out.line = root != nullptr ? root->GetLineNum() : 1;
        return out;
    }
    // Filled in place of the live lists. An early return below drops it with all that was read so
    // far.
    auto staged = std::make_unique<ListRegistry>();
    staged->followsUseMySchoolInfo = false;
    ListRegistry& r = *staged;
    Maxima max;
    try {
        for (const XMLElement* c = root->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
            if (Is(c, "Schools")) {
                Each(c, "School", [&](const XMLElement* e) { ReadSchool(r, e); });
            } else if (Is(c, "Classes")) {
                Each(c, "Class", [&](const XMLElement* e) { ReadClass(r, e, max); });
            } else if (Is(c, "Students")) {
                Each(c, "Student", [&](const XMLElement* e) { ReadStudent(r, e, max); });
            } else if (Is(c, "Teachers")) {
                Each(c, "Teacher", [&](const XMLElement* e) { ReadTeacher(r, e, max); });
            } else if (Is(c, "Result") && r.MySchools.empty()) {
                // A Result element counts only while no school has been kept; after one it is
                // passed over.
                out.result = 2;
                out.problem = MySchoolFileProblem::ResultFirst;
                out.line = c->GetLineNum();
                return out;
            }
        }
    } catch (const ReadFault& fault) {
        out.problem = fault.problem;
        // The document is declared outside the try block, so the element is still there to name.
        out.line = fault.at->GetLineNum();
        out.element = fault.at->Name();
        return out;
    }
    // Schools that were dropped for their id do not count, so a file with only such schools ends
    // here too.
    if (r.MySchools.empty()) {
        out.result = 2;
        out.problem = MySchoolFileProblem::NoSchool;
        return out;
    }
    // StudentNo sets the SID too, so a file may name one pupil twice.
    out.repeatedIds = RepeatedStudentIds(r.MyStudents);
    if (!out.repeatedIds.empty()) {
        out.problem = MySchoolFileProblem::RepeatedIds;
        return out;
    }
    // A largest id of 57 gives 58; with no records the next id is 2. Id() has refused INT_MAX, so
    // the sum cannot overflow.
    r.NextMyClassId = std::max(1, max.cls) + 1;
    r.NextMyStudentId = std::max(1, max.student) + 1;
    r.NextMyTeacherId = std::max(1, max.teacher) + 1;
    out.result = 1;
    out.problem = MySchoolFileProblem::None;
    out.staged = std::move(staged);
    return out;
}

MySchoolAdoption AdoptMySchoolFile(ListRegistry& live, MySchoolFileRead& read,
                                   const std::filesystem::path& backupFolder, const std::filesystem::path& dbFolder,
                                   const std::tm& localTime, const StoreSecrets& secrets, const StatusSink& status,
                                   const std::function<void()>& beforeFree)
{
    MySchoolAdoption out;
    // Both paths are set before any check, so the caller has them after a refusal too.
    out.backupPath = DatedBackupPath(backupFolder, localTime);
    out.databasePath = dbFolder / "ZembrikData.xml";
    // Nothing has been changed up to here, nor at the return after the backup, so both leave the
    // live registry as it was.
    if (read.result != 1 || read.staged == nullptr || backupFolder.empty() || dbFolder.empty()) return out;
    // Every exam and result goes: without a copy of them nothing is replaced.
    const StoreResult backup = SaveDatabaseBackup(live, backupFolder, localTime, secrets, status);
    if (!backup.ok && !backup.nothingWritten) return out;

    // Runs after the last early return and before the first record is freed: the caller's chance
    // to let go of pointers into the lists.
    if (beforeFree) beforeFree();
    ListRegistry& staged = *read.staged;
    ClearExams(live);
    // Views of the own lists free nothing here; the own clears below do.
    ClearSchools(live);
    ClearClasses(live);
    ClearStudents(live);
    ClearTeachers(live);
    ClearReportHistory(live.ReportHistory);
    // The own lists are cleared after the views, so that no view is left pointing at freed
    // records.
    ClearMyExams(live);
    ClearMySchools(live);
    ClearMyClasses(live);
    ClearMyStudents(live);
    ClearMyTeachers(live);
    // The live lists are empty by now, so the staged registry gets empty ones back and the new
    // records have one owner. `read` cannot be adopted a second time with its data.
    std::swap(live.MySchools, staged.MySchools);
    std::swap(live.MyClasses, staged.MyClasses);
    std::swap(live.MyStudents, staged.MyStudents);
    std::swap(live.MyTeachers, staged.MyTeachers);
    // The ids must move with the lists, or a record added later could repeat an id from the file.
    live.NextMyClassId = staged.NextMyClassId;
    live.NextMyStudentId = staged.NextMyStudentId;
    live.NextMyTeacherId = staged.NextMyTeacherId;
    // Comes after the swaps, because the views have to follow the new own lists.
    AliasMySchoolLists(live);

    DatabaseSaveOptions options;
    options.writeWhenEmpty = true;
    const StoreResult saved = SaveDatabaseXml(live, out.databasePath, secrets, status, options);
    // A failed save does not bring the old lists back: the live registry already holds the new
    // ones, and the caller learns of it from the outcome.
    out.outcome = saved.ok ? MySchoolAdoption::Outcome::Adopted : MySchoolAdoption::Outcome::SaveFailed;
    return out;
}

} // namespace zembrik
