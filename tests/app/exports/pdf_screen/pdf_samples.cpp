// Not a test: writes the PDFs of a school's full report, its score list and
// its report cards with a real language file, for a look by eye.
// pdf_samples <Language_xx.xml> <output folder>

#include "app/support/pdf_tab_fixture.h"

#include "exports/pdf_screen/pdf_exports.h"

#include "platform/pdf_writer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace zembrik::test {

// Writes sample PDFs to a folder, using the test fixture as a plain program. main reads the
// language file, sets the fixture up by hand, installs the texts, then for each sample builds the
// page, exports it and prints the result. The full report also gives a separate file of report
// cards, made from some of its frames. The fixture is built anew for each sample, so each export
// comes before the next Build.
struct Samples : PdfTab {
    // gtest leaves TestBody pure virtual, so the fixture needs a body before main can create one.
    void TestBody() override {}
};

} // namespace zembrik::test

int main(int argc, char** argv)
{
    using namespace zembrik;
    if (argc < 3) {
        std::cerr << "pdf_samples <language file> <output folder>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream xml;
    xml << in.rdbuf();
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    test::Samples s;
    s.SetUp();
    // Before the first Build, so the pages are filled with the texts of the given file.
    InstallTextTables(TextsFromXml(xml.str()));
    const School* school = s.data.codedSchool != nullptr ? s.data.codedSchool : Lists().Schools.head;
    const Class* cls = Lists().Classes.head;
    struct Sample {
        int kind;
        const char* name;
    };
    for (Sample sample : {Sample{12, "full"}, Sample{4, "class_scores"}, Sample{11, "school_scores"},
                          Sample{1, "item_analysis"}, Sample{5, "question_detail"}}) {
        s.Build([&](ReportRequest& r) {
            r.Kind = sample.kind;
            r.ExamID = s.data.reportExam->EID;
            r.InstanceID = s.data.instance->InstanceID;
            r.MyExamID = 0;
            r.MyInstanceID = 0;
            // Kind 4 lists a single class; the other kinds take the whole school, with -1 for no
            // class.
            r.SchoolSel = sample.kind == 4 ? cls->ScID : school->ScID;
            r.ClassSel = sample.kind == 4 ? cls->CID : -1;
            r.StudentSel = -1;
            r.Session = sample.kind == 5 ? 1 : 0;
        });
        PdfExportContext context;
        context.env.exam = s.data.reportExam;
        context.env.options = ReadReportOptions(s.adjustments);
        BuiltPdf built = BuildReportPdf(*ReportPdfExporter(sample.kind), s.Models(), context);
        const auto written = pdf::WritePdf(*built.document, out / (std::string(sample.name) + ".pdf"));
        std::cout << sample.name << ": " << (written ? "written" : written.error) << "\n";
        if (sample.kind != 12) continue;
        // The parts of the full report as their own kinds.
        std::vector<const FrameModel*> cards;
        for (const FrameModel* f : s.Models()) {
            const bool card = f->className == "TStReportsHdrFrm" || f->className.starts_with("TShowResultsSectioned") ||
                              f->className == "TShowTopicResultsFrm" || f->className == "TShowSubsectResultsFrm";
            // The first twelve matching frames in page order are enough for a sample.
            if (card && cards.size() < 12) cards.push_back(f);
        }
        BuiltPdf card = BuildReportPdf(*ReportPdfExporter(3), cards, context);
        std::cout << "cards: " << (pdf::WritePdf(*card.document, out / "cards.pdf") ? "written" : "failed") << "\n";
    }
    // gtest does not run this fixture, so the clean-up is called here to match SetUp.
    s.TearDown();
    return 0;
}
