// Every PDF file a request writes, bundles included, read back from the
// written file: no word is set below the readable size, and none runs past
// the page's right edge.

#include "app/support/request_pdf_fixture.h"

#include "report_model/report_population.h"

#include "model/list_registry.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zembrik {
namespace {

struct Kind {
    const char* name;
    int kind;
    int userType;
    bool school; // the request picks a school with students
};

const Kind kKinds[] = {
    {"school score list", 11, 3, true},  {"school item analysis", 16, 3, true},     {"report cards", 3, 3, false},
    {"school full report", 12, 3, true}, {"institution full report", 15, 8, false},
};

// The words under the floor (a box is read to a tenth of a point) or past
// the page, a few of them named with their pages.
std::string Unreadable(const std::filesystem::path& file, int& words)
{
    std::ostringstream out;
    int shown = 0;
    const std::vector<test::PdfWord> all = test::PdfWords(file);
    words = static_cast<int>(all.size());
    for (const test::PdfWord& w : all) {
        const bool small = w.points() < kReadablePoints - 0.1;
        const bool outside = w.xMax > w.pageWidth + 0.5;
        if ((small || outside) && shown++ < 8)
            out << "page " << w.page << " \"" << w.text << "\" " << w.points() << " pt"
                << (outside ? " past the edge" : "") << "\n";
    }
    if (shown > 8) out << "and " << shown - 8 << " more\n";
    return out.str();
}

// Files were written, each with words, every one of them readable.
void ExpectReadable(const std::vector<std::filesystem::path>& files)
{
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        int words = 0;
        EXPECT_EQ(Unreadable(file, words), "") << file.filename();
        EXPECT_GT(words, 0) << file.filename();
    }
}

struct ReadableType : test::RequestPdfTab {};

TEST_F(ReadableType, EveryRequestFileIsSetAtTheReadableSize)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    int pupil = 0;
    for (int sid : CollectReportStudentIds(Context().population, school->ScID, 0))
        if (pupil == 0 && FindScan(data.instance, sid) != nullptr) pupil = sid;
    ASSERT_NE(pupil, 0);
    adjustments.showSubsects = 1;
    adjustments.showSubjectAnalysis = 1;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        for (const auto& f : Written()) std::filesystem::remove(f);
        userType = k.userType;
        BuildPdf(k.kind, [&](ReportRequest& r) {
            r.SchoolSel = k.school ? school->ScID : 0;
            if (k.kind == 3) r.StudentSel = pupil;
        });
        ExpectReadable(Written());
    }
}

struct YgsReadableType : test::YgsRequestTab {};

TEST_F(YgsReadableType, EveryFourTestRequestFileIsSetAtTheReadableSize)
{
    ASSERT_NE(exam, nullptr);
    const Student* pupil = Lists().Students.head;
    ASSERT_NE(pupil, nullptr);
    for (const Kind& k : kKinds) {
        if (k.kind == 3 || k.kind == 16) continue; // the same files as the plain exam's
        SCOPED_TRACE(k.name);
        for (const auto& f : Written()) std::filesystem::remove(f);
        userType = k.userType;
        Request(k.kind, k.school ? pupil->ScID : 0, true);
        ExpectReadable(Written());
    }
}

} // namespace
} // namespace zembrik
