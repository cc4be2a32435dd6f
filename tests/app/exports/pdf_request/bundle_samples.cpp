// Not a test: writes the school and institution bundles with a real
// language file, for a look by eye.
// bundle_samples <Language_xx.xml> <output folder>

#include "app/support/request_pdf_fixture.h"

#include "exports/pdf_request/bundle_drivers.h"

#include "model/list_registry.h"
#include "platform/pdf_writer.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace zembrik::test {

// Runs the test fixture as a plain program: main reads the language file, sets the fixture up,
// installs the texts, then builds each bundle and writes it as a PDF into the output folder. The
// fixture supplies the exam, the school and the request context for both.
struct BundleSamples : RequestPdfTab {
    // The test base class leaves this pure virtual; an empty body lets main create the fixture as
    // an ordinary object.
    void TestBody() override {}
};

} // namespace zembrik::test

int main(int argc, char** argv)
{
    using namespace zembrik;
    if (argc < 3) {
        std::cerr << "bundle_samples <language file> <output folder>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream xml;
    xml << in.rdbuf();
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    test::BundleSamples s;
    // No test runner drives this object, so SetUp here and TearDown at the end are called by hand.
    s.SetUp();
    InstallTextTables(TextsFromXml(xml.str()));
    s.userType = 8;
    const School* school = s.SchoolWithStudents();
    for (int kind : {12, 15}) {
        RequestPdfContext c = s.Context();
        // Only the school bundle (12) lists classes; for 15 the list stays empty and the entry
        // count is 0.
        for (const Class* k = Lists().Classes.head; k != nullptr; k = k->next)
            if (kind == 12 && k->ScID == school->ScID) c.classSelectIds.push_back(k->CID);
        c.classSelectEntries = static_cast<int>(c.classSelectIds.size());
        ReportRequest r{};
        r.Kind = static_cast<std::int8_t>(kind);
        r.SchoolSel = kind == 12 ? school->ScID : 0;
        BuiltBundle b = kind == 12 ? BuildSchoolBundle(c, s.data.reportExam, s.data.instance, false, r)
                                   : BuildCoordBundle(c, s.data.reportExam, s.data.instance, false, r);
        const auto written = pdf::WritePdf(*b.document, out / (kind == 12 ? "school.pdf" : "institution.pdf"));
        std::cout << kind << ": " << (written ? "written" : written.error) << "\n";
    }
    s.TearDown();
    return 0;
}
