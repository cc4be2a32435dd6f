// The my-school data file as it comes from disk: the reader refuses it or
// hands back a school whose records all have ids below the next ids it sets.

#include "fuzz_support.h"

#include "imports/my_school_file.h"

#include <cstdint>
#include <string_view>

using namespace zembrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MySchoolFileRead read = ReadMySchoolXml(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::Check((read.result == 1) == (read.staged != nullptr), "only a file with a school hands back records");
    if (read.result != 1) return 0;
    const ListRegistry& r = *read.staged;
    fuzz::Check(!r.MySchools.empty(), "a read file has a school");
    for (const School* s = r.MySchools.head; s != nullptr; s = s->next) fuzz::Check(s->ScID >= 1, "school ids");
    for (const Class* c = r.MyClasses.head; c != nullptr; c = c->next)
        fuzz::Check(c->CID >= 1 && c->CID < r.NextMyClassId && c->ScID != 0, "class ids below the next");
    for (const Student* s = r.MyStudents.head; s != nullptr; s = s->next)
        fuzz::Check(s->SID >= 1 && s->SID < r.NextMyStudentId && s->ScID != 0, "student ids below the next");
    for (const Teacher* t = r.MyTeachers.head; t != nullptr; t = t->next)
        fuzz::Check(t->TcID >= 1 && t->TcID < r.NextMyTeacherId, "teacher ids below the next");
    return 0;
}
