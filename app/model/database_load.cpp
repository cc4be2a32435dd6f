#include "model/database_load.h"

#include "model/database_reader.h"
#include "model/exam_lookups.h"
#include "model/topic_maps.h"

#include "common/heap_setup.h"

#include <tinyxml2.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace zembrik {

namespace {

StoreResult Failed(const std::filesystem::path& path, const StatusSink& status, std::string why,
                   const UiTextRef& text = kDatabaseReadFailedText)
{
    if (status) status(StatusMessage{text, StatusLayout::PathThenText, {path.u16string()}});
    return StoreResult::failure(std::move(why));
}

bool IsDatabaseRoot(const tinyxml2::XMLDocument& document)
{
    return std::string_view(document.RootElement()->Name()) == kDatabaseRootName;
}

StoreResult NotDatabase(const tinyxml2::XMLDocument& document, const std::filesystem::path& path,
                        const StatusSink& status)
{
    return Failed(path, status,
                  std::string("the root element is <") + document.RootElement()->Name() + ">, not <" +
                      kDatabaseRootName + ">",
                  kNotDatabaseText);
}

// Parses the file; an error text when it is missing or not well-formed XML.
std::string Parse(tinyxml2::XMLDocument& document, const std::filesystem::path& path)
{
    tinyxml2::XMLError error = document.LoadFile(path.c_str());
    if (error != tinyxml2::XML_SUCCESS) {
        const char* detail = document.ErrorStr();
        return std::string("the file could not be read as XML: ") + (detail != nullptr ? detail : "");
    }
    if (document.RootElement() == nullptr) return "the file holds no root element";
    if (document.RootElement()->NextSiblingElement() != nullptr) return "the file holds more than one root element";
    return {};
}

std::uint32_t Now(const DatabaseReadOptions& options)
{
    return options.now != 0 ? options.now : static_cast<std::uint32_t>(std::time(nullptr));
}

// Catalogue exams' topic maps come from the target's trees, indexed once for
// the whole file.
DatabaseReadOptions WithTopicMaps(const ListRegistry& r, DatabaseReadOptions options)
{
    if (!options.buildTopicMap) options.buildTopicMap = MakeTopicMapBuilder(r);
    return options;
}

// Items of files from earlier versions sit at the keys of today's.
void NormaliseAllItemPlaces(ListRegistry& r)
{
    for (RecordList<Exam>* exams : {&r.Exams, &r.MyExams})
        for (Exam* exam = exams->head; exam != nullptr; exam = exam->next) NormaliseItemPlaces(exam);
}

template <class T>
void TakeList(RecordList<T>& to, RecordList<T>& from)
{
    to = from;
    from = {};
}

} // namespace

StoreResult ReadDatabaseXml(ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                            const StatusSink& status, const DatabaseReadOptions& options)
{
    const LargeStoreLoad heap;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (options.reaching) options.reaching(DatabasePart::File);
    if (std::string why = Parse(document, path); !why.empty()) return Failed(path, status, why);
    if (!IsDatabaseRoot(document)) return NotDatabase(document, path, status);

    auto fresh = std::make_unique<ListRegistry>();
    fresh->followsUseMySchoolInfo = false;
    const DatabaseReadOptions withMaps = WithTopicMaps(r, options);
    DatabaseReader reader(*fresh, secrets.databaseKeyText(), ReadMode::Load, withMaps, Now(options));
    try {
        reader.readDocument(document.RootElement());
    } catch (const DatabaseReadError& e) {
        return Failed(path, status, e.what());
    } catch (const std::bad_alloc&) {
        return Failed(path, status, "out of memory while reading the file");
    }

    if (options.beforeReplace && !options.beforeReplace()) return StoreResult::failure("the load was called off");
    // The whole file was read: its lists take the place of the database's.
    FreeDatabase(r);
    TakeList(r.Exams, fresh->Exams);
    TakeList(r.MyExams, fresh->MyExams);
    TakeList(r.MySchools, fresh->MySchools);
    TakeList(r.MyClasses, fresh->MyClasses);
    TakeList(r.MyStudents, fresh->MyStudents);
    TakeList(r.MyTeachers, fresh->MyTeachers);
    // The reader refuses an own id that leaves no next id, so these cannot
    // overflow.
    r.NextMyExamId = std::max(1, reader.maxMyExamId) + 1;
    r.NextMyClassId = std::max(1, reader.maxMyClassId) + 1;
    r.NextMyStudentId = std::max(1, reader.maxMyStudentId) + 1;
    r.NextMyTeacherId = std::max(1, reader.maxMyTeacherId) + 1;

    NormaliseAllItemPlaces(r);

    if (UsesMySchoolInfo(r)) {
        // The plain lists show the own lists instead; the file's plain
        // roster items go with the scratch registry.
        AliasMySchoolLists(r);
    } else {
        TakeList(r.Schools, fresh->Schools);
        TakeList(r.Classes, fresh->Classes);
        TakeList(r.Students, fresh->Students);
        TakeList(r.Teachers, fresh->Teachers);
    }
    return StoreResult::success();
}

StoreResult MergeDatabaseXml(ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                             const StatusSink& status, const DatabaseReadOptions& options)
{
    const LargeStoreLoad heap;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (std::string why = Parse(document, path); !why.empty()) return Failed(path, status, why);
    if (!IsDatabaseRoot(document)) return NotDatabase(document, path, status);

    const std::u16string keyText = secrets.databaseKeyText();
    const DatabaseReadOptions withMaps = WithTopicMaps(r, options);
    const std::uint32_t now = Now(options);

    // A trial run into an empty registry reads every value the merge will
    // read; only when it gets through does the database change.
    try {
        ListRegistry trial;
        trial.followsUseMySchoolInfo = false;
        DatabaseReader(trial, keyText, ReadMode::Merge, withMaps, now).readDocument(document.RootElement());
    } catch (const DatabaseReadError& e) {
        return Failed(path, status, e.what());
    } catch (const std::bad_alloc&) {
        return Failed(path, status, "out of memory while reading the file");
    }

    DatabaseReader reader(r, keyText, ReadMode::Merge, withMaps, now);
    try {
        reader.readDocument(document.RootElement());
    } catch (const DatabaseReadError& e) {
        return Failed(path, status, e.what());
    } catch (const std::bad_alloc&) {
        return Failed(path, status, "out of memory while merging the file");
    }
    // Past every id the file holds and never back: merging a file twice
    // hands out no id a record already has.
    r.NextMyExamId = std::max(r.NextMyExamId, reader.maxMyExamId + 1);
    r.NextMyClassId = std::max(r.NextMyClassId, reader.maxMyClassId + 1);
    r.NextMyStudentId = std::max(r.NextMyStudentId, reader.maxMyStudentId + 1);
    r.NextMyTeacherId = std::max(r.NextMyTeacherId, reader.maxMyTeacherId + 1);
    NormaliseAllItemPlaces(r);
    return StoreResult::success();
}

} // namespace zembrik
