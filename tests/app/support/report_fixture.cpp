/*
 * Fills the global lists with seeded data, scores it, and provides language sets whose captions
 * name their own position. GenerateReportData frees the lists, generates and evaluates, and
 * returns pointers into them, so a ReportData is good only until the next FreeReportData or
 * generation. The marker functions build a language XML, run it through the real parser and
 * install the result, which lets a test tell from a shown text which entry was looked up.
 */
#include "app/support/report_fixture.h"

#include "model/language_file.h"
#include "model/utf.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <gtest/gtest.h>

namespace zembrik {

ReportData GenerateReportData(datagen::Preset preset, std::uint64_t seed)
{
    FreeReportData();
    datagen::Options options;
    options.preset = preset;
    options.seed = seed;
    datagen::Generate(Lists(), options);
    ReportData d;
    d.context.lists = &Lists();
    // A constant clock gives the scoring the same time on each run.
    d.context.clock = [] { return std::int64_t{1'800'000'000}; };
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, d.context);
        if (e->Info.utf8() == datagen::kReportExamInfo) d.reportExam = e;
    }
    // The instance stays null when no exam carries the title, which is what PdfTab::SetUp tests
    // for.
    if (d.reportExam != nullptr) d.instance = d.reportExam->instances.head;
    for (School* s = Lists().Schools.head; s != nullptr; s = s->next)
        if (s->Name.view().starts_with(u"[123]")) d.codedSchool = s;
    return d;
}

void FreeReportData() { FreeDatabase(Lists()); }

std::u16string Marker(const char* form, const char* object, int n)
{
    return Utf8ToUtf16(std::string(form) + "/" + object + "/" + std::to_string(n));
}

std::shared_ptr<TextTableSet> TextsFromXml(const std::string& xml)
{
    std::shared_ptr<TextTableSet> set;
    const StoreResult r = ParseLanguageText(xml, set);
    EXPECT_TRUE(r) << r.error;
    return set;
}

Exam* ScoreTreeYgsExam(ReportData& data, CoefficientTables& tables)
{
    return ScoreYgsExam(data, tables, datagen::kTreeYgsExamInfo);
}

Exam* ScoreYgsExam(ReportData& data, CoefficientTables& tables, std::string_view info)
{
    const CoefficientFilesResult loaded =
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
    EXPECT_TRUE(loaded.failures.empty());
    Exam* exam = nullptr;
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        if (e->Info.utf8() == info) exam = e;
    // The title alone isn't enough: the exam must also have Evaluation 2 and at least one instance
    // to score.
    if (exam == nullptr || exam->Evaluation != 2 || exam->instances.head == nullptr) {
        ADD_FAILURE() << "no scored four-test exam in the data";
        return nullptr;
    }
    // The context keeps this pointer, so the caller's tables must outlive its use. The instance
    // was already evaluated during generation, before the tables were set, and is scored again
    // here with them.
    data.context.tables = &tables;
    EvaluateExamInstance(exam, exam->instances.head, 0, data.context);
    return exam;
}

std::string MarkerLanguageXml(std::initializer_list<MarkerObject> objects, char separator)
{
    std::string xml = "<Zembrik><Language>";
    std::string form;
    for (const MarkerObject& o : objects) {
        // A form is closed only when the name differs from the previous object's, so forms listed
        // as A, B, A would be written with two separate A forms.
        if (form != o.form) {
            if (!form.empty()) xml += "</Form>";
            form = o.form;
            xml += "<Form><Encoding>utf-8</Encoding><Name>" + form + "</Name><Caption/>";
        }
        xml += "<Object><Name>" + std::string(o.object) + "</Name>";
        // Count 2 for BoxTitles gives NoForm/BoxTitles/0 and NoForm/BoxTitles/1; the last index is
        // count - 1.
        for (int n = 0; n < o.count; ++n)
            xml += "<Caption>" + form + separator + o.object + separator + std::to_string(n) + "</Caption>";
        xml += "</Object>";
    }
    xml += "</Form></Language></Zembrik>";
    return xml;
}

std::shared_ptr<TextTableSet> InstallMarkerTexts()
{
    const std::string xml = MarkerLanguageXml({{"NoForm", "ReportItems", 48},
                                               {"NoForm", "MiscItems", 45},
                                               {"NoForm", "Message", 90},
                                               {"NoForm", "ExcelColumnsForSMSList", 24},
                                               {"NoForm", "SittingScoreTexts", 1},
                                               {"NoForm", "SMSListTexts", 1},
                                               {"NoForm", "SelectPageNotes", 2},
                                               {"NoForm", "BoxTitles", 2},
                                               {"NoForm", "ExportFailureReasons", 6},
                                               {"NoForm", "ExportRefusals", 2},
                                               {"NoForm", "IncompletePages", 2},
                                               {"SelectItemReport", "ListColumn", 22},
                                               {"ShowResultsSectionedFrm", "ListColumn", 43}});
    auto set = TextsFromXml(xml);
    InstallTextTables(set);
    return set;
}

} // namespace zembrik
