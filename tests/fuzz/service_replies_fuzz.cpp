// A service reply walked as schools, exams and exam details, applied to the
// staging lists and merged twice (the second time into its own result).

#include "model/download_merges.h"
#include "web/exam_reply.h"
#include "web/roster_reply.h"
#include "web/service_endpoint.h"

#include <cstdint>

using namespace zembrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return 0;
    const tinyxml2::XMLElement& root = *doc.RootElement();
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    for (int round = 0; round < 2; ++round) {
        for (SchoolsReader reader : {SchoolsReader::Login, SchoolsReader::Reload}) {
            SchoolsWalk walk;
            try {
                WalkSchoolsReply(root, reader, walk);
            } catch (const WebError&) {}
            StageSchoolsWalk(lists, walk);
        }
        for (ExamsReader reader : {ExamsReader::Exams, ExamsReader::Details}) {
            ExamsWalk walk;
            try {
                WalkExamsReply(root, reader, walk);
            } catch (const WebError&) {}
            ApplyExamsWalk(lists, walk);
        }
        MergeStagedRecords(lists, {}, true);
    }
    return 0;
}
