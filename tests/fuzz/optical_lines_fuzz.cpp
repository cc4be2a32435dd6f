// An optical-reader text file as it comes from the reader (the first byte
// picks the layout): every line is stored or set aside at most once, and a
// sheet stored belongs to a known student of the exam's instance.

#include "fuzz_support.h"

#include "datagen/scan_fixture.h"
#include "model/exam_lookups.h"
#include "model/list_registry.h"
#include "scanning/optical_read.h"

#include <cstdint>

using namespace zembrik;

namespace {

// Every sheet of every instance names a student the lists know.
void CheckSheets(const ListRegistry& lists, const Exam* exam)
{
    for (const ExamInstance* i = exam->instances.head; i != nullptr; i = i->next)
        for (const Scan* s = i->scans.head; s != nullptr; s = s->next)
            fuzz::Check(FindStudent(lists, s->SID) != nullptr || FindMyStudent(lists, s->SID) != nullptr,
                        "a sheet of a known student");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    ListRegistry lists;
    datagen::ScanFixtureRequest request;
    request.schoolId = 77;
    request.instanceId = 4321;
    request.numbers = {"0012", "0345"};
    request.classSize = 3;
    const datagen::ScanFixture fixture = datagen::MakeScanFixture(lists, request);
    OpticalReadContext context;
    context.now = 1'800'000'000;
    context.instanceTimeText = u"now";

    const auto path = fuzz::WriteScratchFile("optical.txt", data + 1, size - 1);
    OpticalReadResult r;
    switch (data[0] % 4) {
    case 0:
        r = ReadCatalogueOpticalFile(lists, path, context);
        break;
    case 1:
        r = ReadCatalogueOpticalFile(lists, path, context, fixture.exam, fixture.school);
        break;
    case 2:
        r = ReadMyExamOpticalFile(lists, path, context, fixture.ownExam);
        break;
    default:
        r = ReadOpticalFile2(lists, path, context);
        break;
    }
    fuzz::Check(r.opened, "a file that exists opens");
    fuzz::Check(r.linesStored >= 0 && r.noExam >= 0 && r.noStudent >= 0 && r.otherGrade >= 0 && r.blankKept >= 0,
                "counts");
    fuzz::Check(static_cast<long long>(r.linesStored) + r.noExam + r.noStudent + r.otherGrade + r.blankKept <=
                    static_cast<long long>(size),
                "no line counted twice");
    CheckSheets(lists, fixture.exam);
    CheckSheets(lists, fixture.ownExam);
    return 0;
}
