/*
 * Turns a whole ListRegistry into one XML text and puts it on disk, either as the database file or
 * as a backup. DatabaseWriter walks the lists in a fixed order, enciphers chosen values with a
 * single running cipher and hands the finished text back through BuildDatabaseXml. SaveDatabaseXml
 * writes that text atomically, and SaveDatabaseBackup goes through it with a dated name. Since the
 * reader deciphers in document order, the order of the enciphered elements is part of the file
 * format. The two path helpers compute names and write nothing.
 */
#include "model/database_save.h"

#include "model/atomic_file.h"
#include "model/field_cipher.h"
#include "model/number_lists.h"
#include "model/number_text.h"
#include "model/utf.h"
#include "model/xml_line_writer.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>
#include <vector>

namespace zembrik {

namespace {

// Looks at the first answer key alone. An exam without keys gives false. For example, a catalogue
// exam with ATTID 7 is saved without it when the first key has TEs 1, and with it when that key
// has TEs 0.
bool LoadDerivesTopicTreeId(const Exam& e) { return e.answerKeys.head != nullptr && e.answerKeys.head->TEs != 0; }

// Good for one text: build() takes the result out of the line writer and leaves the cipher past
// the last value, so another text needs a new object. The registry, the status sink and the
// options are held by reference and must outlive it.
class DatabaseWriter {
public:
    DatabaseWriter(const ListRegistry& r, const StoreSecrets& secrets, const StatusSink& status,
                   const DatabaseSaveOptions& options)
        : r_(r), status_(status), options_(options), out_(options.maxFileBytes)
    {
        // Keyed once, before the first value, and not again between lists. A value's ciphertext
        // therefore belongs to its place in the file, and adding, dropping or moving an enciphered
        // element affects how the later ones are read.
        cipher_.keyWithText(secrets.databaseKeyText());
    }

    std::string build()
    {
        // When this holds, the four plain roster containers are still written but stay empty,
        // while the own lists below carry their records. The exam lists are not affected.
        const bool aliased = UsesMySchoolInfo(r_);
        out_.declaration();
        out_.open("ZembrikDB", 0);
        writeSchools("Schools", aliased ? RecordList<School>{} : r_.Schools, false);
        writeTeachers("Teachers", aliased ? RecordList<Teacher>{} : r_.Teachers, false);
        writeClasses("Classes", aliased ? RecordList<Class>{} : r_.Classes, false);
        try {
            writeStudents("Students", aliased ? RecordList<Student>{} : r_.Students, false);
        } catch (const std::exception&) {
            // Failures in the plain student list get a status message of their own, if a sink was
            // given. The exception then travels on, so no partial text is returned and
            // SaveDatabaseXml reports the failure.
            if (status_)
                status_(StatusMessage{
                    kSaveStudentsFailedText, StatusLayout::QuotedHostThenText, {options_.serviceHostName}});
            throw;
        }
        writeExams("Exams", r_.Exams, false);
        writeExams("MyExams", r_.MyExams, true);
        writeSchools("MySchools", r_.MySchools, true);
        writeTeachers("MyTeachers", r_.MyTeachers, true);
        writeClasses("MyClasses", r_.MyClasses, true);
        writeStudents("MyStudents", r_.MyStudents, true);
        out_.close("ZembrikDB", 0);
        return out_.take();
    }

private:
    // Every enciphered value of the file passes through here, and each call moves the one shared
    // cipher on. Calls must therefore come in the order in which the elements stand in the file.
    void enc(std::string_view name, int depth, std::u16string_view value)
    {
        out_.plain(name, depth, cipher_.encryptString(value));
    }
    // The number is enciphered as text. A zero goes through the cipher like any other number,
    // unlike an empty text in encTextOrEmpty.
    void encInt(std::string_view name, int depth, int value) { enc(name, depth, FormatIntU(value)); }
    // An empty text is never enciphered: the element is written empty.
    void encTextOrEmpty(std::string_view name, int depth, std::u16string_view value)
    {
        // The empty branch leaves the cipher untouched, so an empty element takes no part in the
        // running sequence.
        if (value.empty())
            out_.plain(name, depth, {});
        else
            enc(name, depth, value);
    }

    void writeSchools(std::string_view container, const RecordList<School>& list, bool own)
    {
        out_.open(container, 1);
        for (const School* s = list.head; s != nullptr; s = s->next) {
            out_.open("School", 2);
            encInt("ScID", 3, s->ScID);
            // GbID exists for own records only, and it is enciphered. The flag thus changes the
            // cipher sequence as well as the set of elements; the other roster writers do the
            // same.
            if (own) encInt("GbID", 3, s->GbID);
            out_.text("Name", 3, s->Name.view());
            out_.integer("Type", 3, s->Type);
            out_.close("School", 2);
        }
        out_.close(container, 1);
    }

    void writeTeachers(std::string_view container, const RecordList<Teacher>& list, bool own)
    {
        out_.open(container, 1);
        for (const Teacher* t = list.head; t != nullptr; t = t->next) {
            out_.open("Teacher", 2);
            encInt("TcID", 3, t->TcID);
            if (own) encInt("GbID", 3, t->GbID);
            out_.text("Name", 3, t->Name.view());
            out_.text("Last", 3, t->Last.view());
            out_.text("DName", 3, t->DName.view());
            encInt("CID", 3, t->CID);
            encInt("ScID", 3, t->ScID);
            out_.close("Teacher", 2);
        }
        out_.close(container, 1);
    }

    void writeClasses(std::string_view container, const RecordList<Class>& list, bool own)
    {
        out_.open(container, 1);
        for (const Class* c = list.head; c != nullptr; c = c->next) {
            out_.open("Class", 2);
            encInt("CID", 3, c->CID);
            if (own) encInt("GbID", 3, c->GbID);
            out_.text("ClassName", 3, c->ClassName.view());
            encInt("ScID", 3, c->ScID);
            encInt("TcID", 3, c->TcID);
            encInt("GradeID", 3, c->GradeID);
            out_.close("Class", 2);
        }
        out_.close(container, 1);
    }

    // Writes names and contact fields as plain text and the ids enciphered. MyENA and Include are
    // both optional and both enciphered, so whether they appear depends on the record, and their
    // place at the end of the element is fixed.
    void writeStudents(std::string_view container, const RecordList<Student>& list, bool own)
    {
        out_.open(container, 1);
        std::vector<int> ids;
        for (const Student* s = list.head; s != nullptr; s = s->next) {
            out_.open("Student", 2);
            encInt("SID", 3, s->SID);
            encInt("PUID", 3, s->PUID);
            if (own) encInt("GbID", 3, s->GbID);
            out_.text("Name", 3, s->Name.view());
            out_.text("Last", 3, s->Last.view());
            out_.text("NatID", 3, s->NatID.view());
            out_.text("SMSID", 3, s->SMSID.view());
            out_.text("PName", 3, s->PName.view());
            out_.text("PLast", 3, s->PLast.view());
            out_.text("PSMSID", 3, s->PSMSID.view());
            encInt("ScID", 3, s->ScID);
            encInt("CID", 3, s->CID);
            out_.integer("ZembrikID", 3, s->ZembrikID);
            // The reader takes MyENA in both lists; an own student's flag is
            // written only when set, so that it survives a save.
            if (!own || s->MyENA != 0) encInt("MyENA", 3, s->MyENA);
            // The ids of all include entries are joined into one text and enciphered as a single
            // value. A student without entries gets no Include element at all. The vector is
            // shared by the whole list to spare an allocation per student, hence the clear().
            if (s->includes.count > 0) {
                ids.clear();
                for (const IncludeEntry* e = s->includes.head; e != nullptr; e = e->next) ids.push_back(e->ExamID);
                enc("Include", 3, JoinInts(ids));
            }
            out_.close("Student", 2);
        }
        out_.close(container, 1);
    }

    void writeExams(std::string_view container, const RecordList<Exam>& list, bool own)
    {
        out_.open(container, 1);
        for (const Exam* e = list.head; e != nullptr; e = e->next) {
            if (own)
                writeOwnExam(*e);
            else
                writeCatalogueExam(*e);
        }
        out_.close(container, 1);
    }

    // The part common to both kinds of exam. It must stay first in each, since four of its values
    // are enciphered.
    void writeExamHead(const Exam& e)
    {
        encInt("EID", 3, e.EID);
        encInt("IID", 3, e.IID);
        out_.text("ExamName", 3, e.ExamName.view());
        out_.text("Info", 3, e.Info.view());
        out_.text("ETS", 3, e.ETS.view());
        encInt("GradeID", 3, e.GradeID);
        encInt("CrsID", 3, e.CrsID);
    }

    // Elements under a condition are left out when zero or empty, so here a missing element stands
    // for that default. Unlike writeOwnExam, this takes Type from e.Type and writes no topic map.
    void writeCatalogueExam(const Exam& e)
    {
        out_.open("Exam", 2);
        writeExamHead(e);
        out_.integer("Type", 3, e.Type);
        encInt("NumWPT", 3, e.NumWPT);
        out_.integer("Published", 3, e.Published);
        out_.integer("Evaluation", 3, e.Evaluation);
        // Values the reader takes for a catalogue exam as well; written only
        // when set, so that they survive a save.
        if (e.SUC != 0) out_.integer("SUC", 3, e.SUC);
        if (e.DeletedFromInternet != 0) out_.integer("DeletedFromInternet", 3, e.DeletedFromInternet);
        if (e.Locked != 0) out_.integer("Locked", 3, e.Locked);
        if (e.CreatedBy != 0) out_.integer("CreatedBy", 3, e.CreatedBy);
        if (!e.CreatedName.empty()) out_.text("CreatedName", 3, e.CreatedName.view());
        if (!e.CreatedLastName.empty()) out_.text("CreatedLastName", 3, e.CreatedLastName.view());
        if (e.CreatedSchoolId != 0) out_.integer("CreatedSchoolId", 3, e.CreatedSchoolId);
        // The load sets the topic tree id of every exam whose booklet A has
        // topic links; written there it would come back as a new line.
        if (e.ATTID != 0 && !LoadDerivesTopicTreeId(e)) out_.integer("ATTID", 3, e.ATTID);
        if (e.GlobalID != 0) out_.integer("GlobalID", 3, e.GlobalID);
        if (e.MHavremontEID != 0) out_.integer("MHavremontEID", 3, e.MHavremontEID);
        if (e.MHavremontIID != 0) out_.integer("MHavremontIID", 3, e.MHavremontIID);
        writeSessions(e);
        writeExamBody(e);
        writeInstances(e);
        out_.close("Exam", 2);
    }

    // Writes its fields unconditionally, zeros included, and takes the Type element from MyType.
    // NumWPT stands after the sessions and the plain ids here, but directly after Type in a
    // catalogue exam; as it is enciphered, each layout has to keep its own place for it.
    void writeOwnExam(const Exam& e)
    {
        out_.open("Exam", 2);
        writeExamHead(e);
        out_.integer("Type", 3, e.MyType);
        out_.integer("Evaluation", 3, e.Evaluation);
        out_.integer("SUC", 3, e.SUC);
        out_.integer("Published", 3, e.Published);
        out_.integer("DeletedFromInternet", 3, e.DeletedFromInternet);
        out_.integer("Locked", 3, e.Locked);
        writeSessions(e);
        out_.integer("CreatedBy", 3, e.CreatedBy);
        out_.text("CreatedName", 3, e.CreatedName.view());
        out_.text("CreatedLastName", 3, e.CreatedLastName.view());
        out_.integer("CreatedSchoolId", 3, e.CreatedSchoolId);
        out_.integer("ATTID", 3, e.ATTID);
        out_.integer("GlobalID", 3, e.GlobalID);
        out_.integer("MHavremontEID", 3, e.MHavremontEID);
        out_.integer("MHavremontIID", 3, e.MHavremontIID);
        encInt("NumWPT", 3, e.NumWPT);
        writeExamBody(e);
        if (e.topicMap != nullptr) writeTopicMap(*e.topicMap);
        writeInstances(e);
        out_.close("Exam", 2);
    }

    void writeSessions(const Exam& e)
    {
        // The container is written even for an exam without sessions. The section numbers of a
        // session go out as one joined list in clear text.
        out_.open("Sessions", 3);
        for (const SsnInfo* s = e.sessions.head; s != nullptr; s = s->next) {
            out_.open("SsnInfo", 4);
            out_.integer("SsnCnt", 5, s->SsnCnt);
            out_.integer("SsnGrp", 5, s->SsnGrp);
            out_.plain("Sections", 5, Utf16ToUtf8(JoinInts(s->Sections)));
            out_.close("SsnInfo", 4);
        }
        out_.close("Sessions", 3);
    }

    // Fixed order: sections, fibs, essays, answer keys. The last three can hold enciphered
    // answers, so swapping two of these loops would change the cipher sequence.
    void writeExamBody(const Exam& e)
    {
        for (const Section* s = e.sections.head; s != nullptr; s = s->next) {
            out_.open("Section", 3);
            out_.integer("SectionID", 4, s->SectionID);
            out_.integer("Session", 4, s->Session);
            out_.integer("NumQS", 4, s->NumQS);
            out_.text("Name", 4, s->Name.view());
            // A weight of zero or less is not written, so its absence means that none is set.
            if (s->Weight > 0) out_.real("Weight", 4, s->Weight);
            if (s->ScholarshipWeight > 0) out_.integer("ScholarshipWeight", 4, s->ScholarshipWeight);
            for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next) {
                out_.open("SubSect", 4);
                out_.integer("ID", 5, sub->ID);
                out_.integer("NumQS", 5, sub->NumQS);
                out_.text("Name", 5, sub->Name.view());
                out_.close("SubSect", 4);
            }
            out_.close("Section", 3);
        }
        for (const Fib* f = e.fibs.head; f != nullptr; f = f->next) writeFib(*f, 3);
        for (const Essay* q = e.essays.head; q != nullptr; q = q->next) writeEssay(*q, 3);
        for (const AnswerKey* k = e.answerKeys.head; k != nullptr; k = k->next) writeAnswerKey(*k);
    }

    // Used for an exam's own entries at depth 3 and for a scan's at depth 5; the children always
    // sit one level deeper.
    void writeFib(const Fib& f, int depth)
    {
        out_.open("Fib", depth);
        out_.integer("Section", depth + 1, f.Section);
        out_.integer("Index", depth + 1, f.Index);
        out_.integer("Numblanks", depth + 1, f.Numblanks);
        out_.integer("Set", depth + 1, f.Set);
        out_.integer("Type", depth + 1, f.Type);
        // An empty answer drops the element entirely, whereas writeEssay keeps an empty one.
        // Neither case uses the cipher.
        if (!f.Answer.empty()) enc("Answer", depth + 1, f.Answer.view());
        out_.close("Fib", depth);
    }

    void writeEssay(const Essay& q, int depth)
    {
        out_.open("Essay", depth);
        out_.integer("Section", depth + 1, q.Section);
        out_.integer("Index", depth + 1, q.Index);
        out_.integer("NumRubrikItems", depth + 1, q.NumRubrikItems);
        out_.integer("Set", depth + 1, q.Set);
        out_.integer("Type", depth + 1, q.Type);
        encTextOrEmpty("Answer", depth + 1, q.Answer.view());
        out_.close("Essay", depth);
    }

    void writeAnswerKey(const AnswerKey& k)
    {
        // The length for the four arrays comes from KeyLength, while the Len element below carries
        // the stored field as it is. Each array whose flag is non-zero must hold at least n
        // entries.
        const auto n = static_cast<std::size_t>(KeyLength(k));
        out_.open("AnswerKey", 3);
        out_.integer("Section", 4, k.Section);
        out_.integer("Set", 4, k.Set);
        out_.integer("Len", 4, k.Len);
        encTextOrEmpty("Answers", 4, k.Answers.view());
        out_.integer("OEs", 4, k.OEs);
        // The flag is written first and the list follows only when the flag is non-zero, so an
        // array is not touched while its flag is zero. Topics, Subsects and Qweights follow the
        // same pattern.
        if (k.OEs != 0) out_.plain("Order", 4, Utf16ToUtf8(JoinInts(std::span(k.Order, n))));
        out_.integer("TEs", 4, k.TEs);
        if (k.TEs != 0) out_.plain("Topics", 4, Utf16ToUtf8(JoinInts(std::span(k.Topics, n))));
        out_.integer("SEs", 4, k.SEs);
        if (k.SEs != 0) out_.plain("Subsects", 4, Utf16ToUtf8(JoinInts(std::span(k.Subsects, n))));
        out_.integer("QWs", 4, k.QWs);
        if (k.QWs != 0) out_.plain("Qweights", 4, Utf16ToUtf8(JoinDoubles(std::span(k.Qweights, n))));
        out_.close("AnswerKey", 3);
    }

    void writeTopicMap(const ExamTreeMap& map)
    {
        out_.open("TopicTree", 3);
        for (const Topic* root = map.firstRoot; root != nullptr; root = root->next) writeTopic(*root, 1);
        out_.close("TopicTree", 3);
    }

    // Writes a node and then its children, depth first, with siblings in list order. Roots have
    // level 1 and stand at depth 4, their children have level 2 and stand at depth 5, and so on.
    void writeTopic(const Topic& node, int level)
    {
        const int depth = 3 + level;
        out_.open("Topic", depth);
        out_.integer("ID", depth + 1, node.ID);
        out_.integer("altID", depth + 1, node.altID);
        // Only roots carry a grade in the file; for lower levels the reader's readTopic has a
        // parentGrade parameter.
        if (level == 1) out_.integer("Grade", depth + 1, node.Grade);
        out_.text("Desc", depth + 1, node.Desc.view());
        out_.text("altType", depth + 1, node.altType.view());
        // Bounds the recursion: a node at level kTopicLevels is written without any children.
        if (level < kTopicLevels)
            for (const Topic* child = node.firstChild; child != nullptr; child = child->next)
                writeTopic(*child, level + 1);
        out_.close("Topic", depth);
    }

    void writeInstances(const Exam& e)
    {
        for (const ExamInstance* i = e.instances.head; i != nullptr; i = i->next) {
            out_.open("ExamInstance", 3);
            out_.integer("InstanceID", 4, i->InstanceID);
            out_.text("ITS", 4, i->ITS.view());
            out_.unsignedInteger("CTS", 4, i->CTS);
            out_.text("STS", 4, i->STS.view());
            out_.integer("SendStatus", 4, i->SendStatus);
            out_.unsignedInteger("LastModified", 4, i->LastModified);
            for (const Scan* s = i->scans.head; s != nullptr; s = s->next) writeScan(*s);
            out_.close("ExamInstance", 3);
        }
    }

    // SID and the answers inside fibs and essays are enciphered, the scan's own Answers text is
    // not. BDate and ECode appear only when filled.
    void writeScan(const Scan& s)
    {
        out_.open("Scan", 4);
        encInt("SID", 5, s.SID);
        out_.integer("Set", 5, s.Set);
        out_.text("Answers", 5, s.Answers.view());
        if (!s.BDate.empty()) out_.text("BDate", 5, s.BDate.view());
        if (!s.ECode.empty()) out_.text("ECode", 5, s.ECode.view());
        for (const Fib* f = s.fibs.head; f != nullptr; f = f->next) writeFib(*f, 5);
        // Essay answers are taken by the reader too; without them here they
        // would be lost at the next load.
        for (const Essay* q = s.essays.head; q != nullptr; q = q->next) writeEssay(*q, 5);
        out_.close("Scan", 4);
    }

    const ListRegistry& r_;
    const StatusSink& status_;
    const DatabaseSaveOptions& options_;
    FieldCipher cipher_;
    XmlLineWriter out_;
};

} // namespace

// True only if all ten lists, plain and own, have no records; a single record anywhere makes the
// database worth saving.
bool DatabaseIsEmpty(const ListRegistry& r)
{
    return r.Schools.empty() && r.Teachers.empty() && r.Students.empty() && r.Classes.empty() && r.MySchools.empty() &&
           r.MyTeachers.empty() && r.MyStudents.empty() && r.MyClasses.empty() && r.Exams.empty() && r.MyExams.empty();
}

// Each call makes a new writer, so the cipher starts from the key again. Exceptions from the build
// reach the caller.
std::string BuildDatabaseXml(const ListRegistry& r, const StoreSecrets& secrets, const StatusSink& status,
                             const DatabaseSaveOptions& options)
{
    return DatabaseWriter(r, secrets, status, options).build();
}

StoreResult SaveDatabaseXml(const ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                            const StatusSink& status, const DatabaseSaveOptions& options)
{
    // Skipping leaves a file already at this path untouched, so an empty registry does not replace
    // saved data unless the caller asks for it through writeWhenEmpty.
    if (DatabaseIsEmpty(r) && !options.writeWhenEmpty)
        return StoreResult::skipped("every list is empty: nothing was written");
    std::string text;
    // The complete text is built in memory before the path is touched. A failure here becomes a
    // failed result and the existing file stays as it was.
    try {
        text = BuildDatabaseXml(r, secrets, status, options);
    } catch (const std::exception& e) {
        return StoreResult::failure(std::string("the database text could not be built: ") + e.what());
    }
    return WriteFileAtomically(path, text, NewFileAccess::OwnerOnly);
}

std::filesystem::path DatedBackupPath(const std::filesystem::path& backupFolder, const std::tm& t)
{
    char name[64];
    // std::tm counts years from 1900 and months from 0, so tm_year 100 gives 2000 and tm_mon 0
    // gives 01. The zero padding makes names sort by time. Two calls within the same second give
    // the same path.
    std::snprintf(name, sizeof name, "ZembrikData_%04d%02d%02d_%02d%02d%02d.xml", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return backupFolder / name;
}

StoreResult SaveDatabaseBackup(const ListRegistry& r, const std::filesystem::path& backupFolder,
                               const std::tm& localTime, const StoreSecrets& secrets, const StatusSink& status,
                               const DatabaseSaveOptions& options)
{
    std::filesystem::path path = DatedBackupPath(backupFolder, localTime);
    // Works on a copy so that the caller's options stay unchanged. With writeWhenEmpty set, an
    // empty database also produces a backup file instead of a skipped result.
    DatabaseSaveOptions backupOptions = options;
    backupOptions.writeWhenEmpty = true;
    StoreResult result = SaveDatabaseXml(r, path, secrets, status, backupOptions);
    if (result && status) status(StatusMessage{kBackupWrittenText, StatusLayout::TextThenPath, {path.u16string()}});
    return result;
}

// Picks one of three rotating names: the first that does not exist yet, otherwise the one written
// longest ago. With all three present and slot 2 the oldest, slot 2 is returned for reuse.
std::filesystem::path NumberedBackupPath(const std::filesystem::path& backupFolder, std::u16string_view label)
{
    // The label comes from a language file: keep it a plain name.
    std::u16string cleanLabel(label);
    // Replaces separators and control characters one for one, so a label such as a/b becomes a_b
    // and cannot lead into another folder.
    for (char16_t& c : cleanLabel)
        if (c == u'/' || c == u'\\' || c < 0x20) c = u'_';
    std::filesystem::path oldest;
    std::filesystem::file_time_type oldestTime{};
    for (int n = 1; n <= 3; ++n) {
        std::u16string name = u"ZembrikData_" + cleanLabel + u"_" + FormatIntU(n) + u".xml";
        std::filesystem::path path = backupFolder / std::filesystem::path(name);
        std::error_code ec;
        // The error_code overload does not throw for file system errors; it returns false, so a
        // path that cannot be checked is returned as if it were free.
        if (!std::filesystem::exists(path, ec)) return path;
        auto written = std::filesystem::last_write_time(path, ec);
        // The first slot is always taken as the starting candidate, so the result is never empty.
        // Later slots replace it only if their time was read and is strictly earlier; on equal
        // times the lower number stays.
        if (oldest.empty() || (!ec && written < oldestTime)) {
            oldest = path;
            oldestTime = written;
        }
    }
    return oldest;
}

} // namespace zembrik
