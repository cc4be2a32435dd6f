// Workbooks written straight from queued requests: the catalogue's XLS links
// of the school, coordinator and item-analysis lists and the SMS list row
// each write their files, which independent readers open; the SMS list's
// rows, titles, number forms and order; and the failure path.

#include "app/platform/workbook_test_support.h"
#include "app/support/request_pdf_fixture.h"
#include "app/support/sheet_readback.h"

#include "exports/excel_request/request_workbooks.h"
#include "exports/excel_request/sms_list_workbook.h"
#include "exports/excel_screen/class_scores_excel.h"
#include "exports/pdf_request/ygs_score_pdf.h"

#include "model/exam_records.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/text_helpers.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/qt_text.h"
#include "platform/workbook.h"
#include "report_model/report_population.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <QJsonArray>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

namespace zembrik {
namespace {

using test::RequestPdfTab;

QJsonValue Value(const QJsonObject& sheet, int row, int col)
{
    for (const auto& v : sheet["cells"].toArray()) {
        const QJsonObject c = v.toObject();
        if (c["row"].toInt() == row && c["col"].toInt() == col) return c["value"];
    }
    return {};
}

// Every value of the sheet as it reads, numbers as whole numbers.
std::set<QString> Shown(const QJsonObject& sheet)
{
    std::set<QString> out;
    for (const auto& v : sheet["cells"].toArray()) {
        const QJsonValue value = v.toObject()["value"];
        out.insert(value.isDouble() ? QString::number(static_cast<long long>(value.toDouble())) : value.toString());
    }
    return out;
}

// "A" for 1, "AA" for 27.
QString ColumnName(int col)
{
    QString name;
    for (; col > 0; col = (col - 1) / 26) name.prepend(QChar(u'A' + (col - 1) % 26));
    return name;
}

QString Mark(const char* form, const char* object, int n) { return toQString(Marker(form, object, n)); }

struct RequestWorkbooks : RequestPdfTab {
    void BuildExcel(int kind, const std::function<void(ReportRequest&)>& fill = {})
    {
        BuildPdf(kind, [&](ReportRequest& r) {
            r.PdfFlag = 0;
            r.ExcelFlag = 1;
            if (fill) fill(r);
        });
    }
    // The evaluated students of a school, by the collection's order.
    std::vector<int> Evaluated(const School& school) const
    {
        std::vector<int> out;
        for (int sid : CollectReportStudentIds(Context().population, school.ScID, 0))
            if (FindScan(data.instance, sid) != nullptr && FindEval(data.instance, sid) != nullptr) out.push_back(sid);
        return out;
    }
    QString Number(int sid) const { return QString::number(FindStudent(Lists(), sid)->ZembrikID); }
};

TEST_F(RequestWorkbooks, CatalogueLinksWriteTheirWorkbooksWhichOpenElsewhere)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    const std::vector<int> students = Evaluated(*school);
    ASSERT_GE(students.size(), 2u);
    std::string id(1, '_');
    id += std::to_string(school->ScID);
    struct Case {
        int kind;
        int title;
        bool perSchool;
        bool excelFlag;
    };
    const Case cases[] = {{11, 12, true, true}, {14, 24, false, true}, {16, 26, true, true}, {25, 44, true, true}};
    // Each kind's first file, kept aside for one reading by openpyxl.
    std::vector<std::filesystem::path> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        statuses.clear();
        userType = c.kind == 14 ? 8 : 3; // the coordinator's list is theirs alone
        const std::size_t opened = opener.opened.size();
        BuildExcel(c.kind, [&](ReportRequest& r) {
            r.SchoolSel = school->ScID;
            r.ExcelFlag = c.excelFlag ? 1 : 0;
        });
        const auto files = Written();
        ASSERT_GE(files.size(), 1u);
        EXPECT_EQ(opener.opened.size(), opened + files.size());
        // The workbook writers end in boxes of their own: never from a worker.
        EXPECT_FALSE(opener.askedOffTheWindowThread);
        EXPECT_TRUE(Models().empty());
        ASSERT_GE(statuses.size(), 2u);
        EXPECT_EQ(statuses.front(), Mark("NoForm", "Message", 51));
        EXPECT_TRUE(statuses.back().isEmpty());
        const std::string name = files[0].filename().string();
        std::string prefix = "NoForm_ReportItems_";
        prefix += std::to_string(c.title);
        prefix += '_';
        EXPECT_TRUE(name.starts_with(prefix)) << name;
        EXPECT_TRUE(name.ends_with(".xlsx")) << name;
        // The school's id follows the time stamp (and comes before a set).
        const std::size_t at = name.find(id, prefix.size() + 15);
        const bool named = at != std::string::npos && (name[at + id.size()] == '.' || name[at + id.size()] == '_');
        EXPECT_EQ(named, c.perSchool) << name;
        std::string keptName = std::to_string(c.kind);
        keptName += ".xlsx";
        kept.push_back(work / keptName);
        std::filesystem::rename(files[0], kept.back());
        for (const auto& f : Written()) std::filesystem::remove(f);
    }

    const QJsonArray dumps = test::IndependentValueDumps(kept);
    ASSERT_EQ(dumps.size(), static_cast<qsizetype>(std::size(cases))) << "openpyxl could not read them";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        const QJsonObject first = dumps[static_cast<qsizetype>(i)].toObject()["sheets"].toArray()[0].toObject();
        const std::set<QString> shown = Shown(first);
        if (c.kind == 25) {
            for (int n = 0; n <= 17; ++n)
                EXPECT_EQ(Value(first, 1, n + 1).toString(), Mark("NoForm", "ExcelColumnsForSMSList", n));
        } else {
            EXPECT_TRUE(Value(first, 1, 1).toString().startsWith(Mark("NoForm", "ReportItems", c.title)));
        }
        for (int sid : students) EXPECT_TRUE(shown.count(Number(sid))) << sid;
        if (c.kind != 14) continue;
        // The coordinator's title spans its band (the sections and
        // subsections and 11 more), or the first printed page of it.
        const int band = ScoreLessonCount(data.reportExam) + 11;
        const bool onePage = first["fitToWidth"].isNull() || first["fitToWidth"].toInt() == 1;
        int titleEnd = 0;
        for (const auto& m : first["merges"].toArray())
            for (int col = 2; col <= band; ++col)
                if (m.toString() == QStringLiteral("A1:") + ColumnName(col) + QStringLiteral("1")) titleEnd = col;
        if (onePage) {
            EXPECT_EQ(titleEnd, band);
        } else {
            EXPECT_GT(titleEnd, 1);
            EXPECT_LT(titleEnd, band);
        }
        // Students of every school are listed.
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            for (int sid : Evaluated(*s)) EXPECT_TRUE(shown.count(Number(sid))) << sid;
    }
}

TEST_F(RequestWorkbooks, APickedSchoolWithoutStudentsStillGetsItsFile)
{
    School* empty = NewSchool();
    empty->ScID = 4711;
    empty->Name.assign(u"Boş Okul");
    AppendSchool(Lists(), empty);
    for (int kind : {11, 16, 25}) {
        SCOPED_TRACE(kind);
        BuildExcel(kind, [&](ReportRequest& r) { r.SchoolSel = empty->ScID; });
    }
    const auto files = Written();
    ASSERT_EQ(files.size(), 3u);
    const QJsonArray dumps = test::IndependentValueDumps(files);
    ASSERT_EQ(dumps.size(), 3);
    // The score list's averages: nobody took part, so no score, as the
    // lists say, and no figure of 0 beside the count.
    const QJsonArray cells = dumps[0].toObject()["sheets"].toArray()[0].toObject()["cells"].toArray();
    int row = 0;
    for (const QJsonValue c : cells)
        if (c["col"].toInt() == 1 && c["value"].toString() == QStringLiteral("Boş Okul")) row = c["row"].toInt();
    ASSERT_GT(row, 0);
    std::map<int, QJsonValue> averages;
    for (const QJsonValue c : cells)
        if (c["row"].toInt() == row) averages[c["col"].toInt()] = c["value"];
    EXPECT_EQ(averages[5].toDouble(-1), 0);
    EXPECT_EQ(averages[6].toString(), toQString(Marker("NoForm", "SittingScoreTexts", 0)));
    for (const auto& [col, value] : averages)
        if (col > 5) {
            EXPECT_FALSE(value.isDouble()) << col;
        }
}

TEST_F(RequestWorkbooks, AWorkbookThatCannotBeWrittenSaysSoAndOpensNothing)
{
    std::filesystem::remove_all(log);
    std::ofstream(log) << "not a folder";
    const School* school = SchoolWithStudents();
    BuildExcel(11, [&](ReportRequest& r) { r.SchoolSel = school->ScID; });
    EXPECT_TRUE(opener.opened.empty());
    ASSERT_FALSE(statuses.empty());
    // The plain failure text: nothing of the request stands on the page.
    EXPECT_EQ(statuses.back(), Mark("NoForm", "Message", 37));
    std::filesystem::remove(log);
    std::filesystem::create_directories(log);
}

TEST_F(RequestWorkbooks, SMSListOrdersByTheScoreHighestFirst)
{
    const School* school = SchoolWithStudents();
    // No current school and score type 0: by the first score.
    BuildExcel(25, [&](ReportRequest& r) { r.SchoolSel = school->ScID; });
    ASSERT_EQ(Written().size(), 1u);
    const QJsonObject sheet = test::IndependentDump(Written()[0], true)["sheets"].toArray()[0].toObject();
    std::vector<double> scores;
    for (int r = 2; Value(sheet, r, 3).isDouble(); ++r) scores.push_back(Value(sheet, r, 18).toDouble());
    EXPECT_EQ(scores.size(), Evaluated(*school).size());
    ASSERT_GE(scores.size(), 2u);
    EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend()));
    EXPECT_GT(scores.front(), scores.back());
}

// The SMS list shows on the page, as every list does, and writes no file
// by itself; its Excel and PDF buttons write the list on the page and say
// so; a list without a student says why nothing is written.
TEST_F(RequestWorkbooks, SMSListShowsOnThePageAndItsButtonsWriteTheFiles)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    const std::vector<int> students = Evaluated(*school);
    ASSERT_GE(students.size(), 2u);
    BuildExcel(25, [&](ReportRequest& r) {
        r.SchoolSel = school->ScID;
        r.ExcelFlag = 0;
    });
    EXPECT_TRUE(Written().empty());
    const std::vector<const FrameModel*> page = Models();
    ASSERT_EQ(page.size(), 1u);
    const GridModel* grid = page[0]->grid("SMSListGrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), static_cast<int>(students.size()) + 1);
    EXPECT_EQ(toQString(grid->text(0, 0)), Mark("NoForm", "ExcelColumnsForSMSList", 0));
    EXPECT_EQ(toQString(page[0]->item("Header")->caption), toQString(StripBracketPrefix(school->Name.view())));

    // Excel: the page's list, one workbook for the school, opened.
    reports->ExcelButtonClick();
    ASSERT_EQ(Written().size(), 1u);
    const std::filesystem::path book = Written()[0];
    EXPECT_EQ(book.extension(), ".xlsx");
    EXPECT_EQ(opener.opened.size(), 1u);
    const QJsonObject sheet = test::IndependentDump(book, true)["sheets"].toArray()[0].toObject();
    // The page and the workbook show the same rows in the same order.
    for (int r = 1; r < grid->rowCount(); ++r) {
        EXPECT_EQ(QString::number(Value(sheet, r + 1, 3).toInt()), toQString(grid->text(2, r))) << r;
        const double score = Value(sheet, r + 1, 18).toDouble();
        EXPECT_NEAR(toQString(grid->text(17, r)).toDouble(), score, 0.01) << r;
    }

    // PDF: a file holding the list's titles and students.
    reports->PDFButtonClick();
    ASSERT_EQ(Written().size(), 2u);
    EXPECT_EQ(opener.opened.size(), 2u);
    const auto files = Written();
    const auto pdf = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.extension() == ".pdf"; });
    ASSERT_NE(pdf, files.end());
    const std::string text = test::PdfText(*pdf);
    EXPECT_NE(text.find(Utf16ToUtf8(StripBracketPrefix(school->Name.view()))), std::string::npos);
    for (int sid : students) {
        const std::string last = FindStudent(Lists(), sid)->Last.utf8();
        EXPECT_NE(text.find(last), std::string::npos) << last;
    }

    // A school without a student: both buttons say why nothing is written.
    School* empty = NewSchool();
    empty->ScID = 4712;
    empty->Name.assign(u"Boş Okul");
    AppendSchool(Lists(), empty);
    BuildExcel(25, [&](ReportRequest& r) {
        r.SchoolSel = empty->ScID;
        r.ExcelFlag = 0;
    });
    ASSERT_EQ(Models().size(), 1u);
    for (const bool excel : {true, false}) {
        SCOPED_TRACE(excel);
        const std::size_t boxes = dialogs.shown().size();
        excel ? reports->ExcelButtonClick() : reports->PDFButtonClick();
        EXPECT_EQ(Written().size(), 2u);
        ASSERT_EQ(dialogs.shown().size(), boxes + 1);
        EXPECT_TRUE(dialogs.shown().back().information);
        EXPECT_EQ(dialogs.shown().back().text, Mark("NoForm", "SMSListTexts", 0));
        EXPECT_EQ(status, Mark("NoForm", "SMSListTexts", 0));
    }
}

// One row per student with a sheet and a roster record; the figures come
// from the whole-exam record, their forms from the exam's scoring.
TEST_F(RequestWorkbooks, SMSListRowsKeepDigitsEmptyCellsAndTheScoringsForms)
{
    const School* school = SchoolWithStudents();
    std::vector<int> ids = Evaluated(*school);
    ASSERT_GE(ids.size(), 3u);
    ids.resize(3);
    Student* phones = FindStudent(Lists(), ids[0]);
    phones->SMSID.assign(u"(0532) 111 22-33");
    phones->PSMSID.assign(u"");
    Student* classless = FindStudent(Lists(), ids[1]);
    classless->CID = 987654;
    EvalSect& none = *FindEval(data.instance, ids[2])->sections.head;
    none.Correct = none.Wrong = none.Empty = none.FibCorrect = none.FibWrong = none.FibEmpty = none.OpenCount = 0;
    none.Score[0] = 123.456;
    for (int k = 1; k < kScoreTypes; ++k) none.Score[k] = 10.0 * k + 0.5;
    ids.insert(ids.begin() + 1, 424242); // no roster record, no sheet: no row

    Exam& exam = *data.reportExam;
    const std::int8_t evaluation = exam.Evaluation;
    // Scores are numbers a spreadsheet sorts, shown as the list shows them.
    struct Case {
        std::int8_t evaluation;
        std::string firstScoreFormat;
        bool sixScores;
    };
    for (const Case& c : {Case{0, "0.00", false}, Case{1, "0.0000", false}, Case{8, "0.0000", false},
                          Case{3, "0.000", false}, Case{2, "0.000", true}}) {
        SCOPED_TRACE(int{c.evaluation});
        exam.Evaluation = c.evaluation;
        Workbook book;
        Worksheet& s = book.addWorksheet();
        WriteSMSListSheet(s, Lists(), exam, data.instance, ids);
        const auto text = [&](int r, int col) {
            const CellValue v = s.value(r, col);
            return std::holds_alternative<std::string>(v) ? QString::fromStdString(std::get<std::string>(v))
                                                          : QString();
        };
        // Titles: on the national format the six scores stand where the score would.
        for (int n = 0; n <= 16; ++n) EXPECT_EQ(text(1, n + 1), Mark("NoForm", "ExcelColumnsForSMSList", n));
        EXPECT_EQ(text(1, 18), Mark("NoForm", "ExcelColumnsForSMSList", c.sixScores ? 18 : 17));
        EXPECT_EQ(text(1, 23), c.sixScores ? Mark("NoForm", "ExcelColumnsForSMSList", 23) : QString());
        EXPECT_TRUE(s.style(1, 24).bold);

        EXPECT_EQ(text(2, 6), "05321112233");
        EXPECT_EQ(s.value(2, 9), CellValue{});
        EXPECT_EQ(text(2, 1), toQString(StripBracketPrefix(school->Name.view())));
        EXPECT_EQ(s.value(2, 3), CellValue(std::int32_t{phones->ZembrikID}));
        const EvalSect& figures = *FindEval(data.instance, ids[0])->sections.head;
        // Every question that can earn credit counts, as on the card.
        const int questions = figures.Correct + figures.Wrong + figures.Empty + figures.FibCorrect + figures.FibWrong +
                              figures.FibEmpty + figures.OpenCount;
        ASSERT_GT(questions, 0);
        EXPECT_EQ(s.value(2, 12), CellValue(std::int32_t{questions}));
        EXPECT_EQ(s.value(2, 13), CellValue(std::int32_t{figures.Correct + figures.FibCorrect}));
        EXPECT_EQ(s.value(2, 16), CellValue(figures.Net));
        EXPECT_EQ(s.style(2, 16).numberFormat, "0.00");
        ASSERT_TRUE(std::holds_alternative<double>(s.value(2, 17)));
        EXPECT_NEAR(std::get<double>(s.value(2, 17)), figures.Net * 100 / questions, 1e-9);
        EXPECT_EQ(s.style(2, 17).numberFormat, "0.00");
        EXPECT_EQ(text(2, 10), toQString(exam.Info.view()));
        // The unknown student left no row: the class-less one is next.
        EXPECT_EQ(text(3, 2), QString());
        EXPECT_EQ(s.value(3, 3), CellValue(std::int32_t{classless->ZembrikID}));
        EXPECT_EQ(text(3, 4), toQString(classless->Name.view()));
        // No questions: no success rate, the rest written.
        EXPECT_EQ(s.value(4, 12), CellValue(std::int32_t{0}));
        EXPECT_EQ(s.value(4, 17), CellValue{});
        EXPECT_EQ(s.value(4, 18), CellValue(123.456));
        EXPECT_EQ(s.style(4, 18).numberFormat, c.firstScoreFormat);
        EXPECT_EQ(s.value(4, 19), c.sixScores ? CellValue(10.5) : CellValue{});
        EXPECT_EQ(s.value(4, 23), c.sixScores ? CellValue(50.5) : CellValue{});
        if (c.sixScores) {
            EXPECT_EQ(s.style(4, 23).numberFormat, "0.000");
        }
        EXPECT_EQ(s.value(5, 1), CellValue{});
    }
    exam.Evaluation = evaluation;
}

// An exam of the four-test national format (YGS) has score lists of its own.
struct NationalWorkbooks : test::YgsRequestTab {};

// The XLS links of the school and institution score lists write the
// national list's workbook (one per school for the school list) and open
// it, as the generic exam's do; the page is left as it was.
TEST_F(NationalWorkbooks, TheScoreListsXlsLinksWriteTheListsWorkbooks)
{
    const School* a = Lists().Schools.head;
    ASSERT_NE(a, nullptr);
    const School* b = a->next;
    ASSERT_NE(b, nullptr);
    struct Case {
        int kind;
        int schoolSel;
        int title;
        std::size_t files;
    };
    userType = 8;
    reports->spine.tickedIds = {{b->ScID, 1, 0}, {987654, 1, 0}, {a->ScID, 1, 0}};
    // The list's title names the current teacher, as on the screen.
    Teacher* teacher = NewTeacher();
    teacher->TcID = 4242;
    teacher->ScID = a->ScID;
    teacher->Name.setUtf8("Derya");
    teacher->Last.setUtf8("Yıldız");
    AppendTeacher(Lists(), teacher);
    current.CurrentTeacher = teacher;
    const QString teacherName = toQString(teacher->Name.str() + u" " + teacher->Last.str());
    for (const Case& c : {Case{11, a->ScID, 12, 1}, Case{11, -1, 12, 2}, Case{14, 0, 24, 1}}) {
        SCOPED_TRACE(c.kind * 100 + c.schoolSel);
        for (const auto& f : Written()) std::filesystem::remove(f);
        statuses.clear();
        const std::size_t opened = opener.opened.size();
        Request(c.kind, c.schoolSel, false);
        const auto files = Written();
        ASSERT_EQ(files.size(), c.files);
        EXPECT_EQ(opener.opened.size(), opened + files.size());
        EXPECT_TRUE(Models().empty());
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.front(), Mark("NoForm", "Message", 51));
        EXPECT_TRUE(statuses.back().isEmpty());
        std::string prefix = "NoForm_ReportItems_";
        prefix += std::to_string(c.title);
        prefix += '_';
        for (const auto& f : files) {
            EXPECT_TRUE(f.filename().string().starts_with(prefix)) << f;
            EXPECT_EQ(f.extension(), ".xlsx");
        }
        const QJsonArray dumps = test::IndependentValueDumps(files);
        ASSERT_EQ(dumps.size(), static_cast<qsizetype>(files.size())) << "openpyxl could not read them";
        if (c.kind != 11 || c.schoolSel <= 0) continue;
        // The school's students, by name.
        const QJsonObject first = dumps[0].toObject()["sheets"].toArray()[0].toObject();
        const std::set<QString> shown = Shown(first);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& v) { return v.contains(teacherName); }))
            << teacherName.toStdString();
        const std::vector<int> students = YgsSchoolStudentIds(*instance, *a);
        ASSERT_FALSE(students.empty());
        for (int sid : students) {
            const QString name = toQString(FindStudent(Lists(), sid)->Name.view());
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& v) { return v.contains(name); }))
                << sid;
        }
    }
}

// The institution list's XLS link names each sheet after what it holds:
// the list of no school ("-") after the report's title, and no sheet keeps
// the blank a text has for following a class name (" Alt Bölümler").
TEST_F(NationalWorkbooks, TheInstitutionListsSheetsAreNamedAfterWhatTheyHold)
{
    // The shipped texts, whose sheet titles carry those blanks.
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_tr.xml"));
    userType = 8;
    Request(14, 0, false);
    const auto files = Written();
    ASSERT_EQ(files.size(), 1u);
    test::Readback file(files[0]);
    ASSERT_TRUE(file.ok());
    ASSERT_GE(file.sheets(), 2);
    for (int i = 0; i < file.sheets(); ++i) {
        const std::u16string name = file.name(i);
        SCOPED_TRACE(Utf16ToUtf8(name));
        ASSERT_FALSE(name.empty());
        EXPECT_NE(name, u"-");
        EXPECT_NE(name.front(), u' ');
        EXPECT_NE(name.back(), u' ');
    }
    EXPECT_EQ(file.name(0), GetText("NoForm", "ReportItems", 24));
    EXPECT_EQ(toQString(file.name(1)), toQString(GetText("NoForm", "MiscItems", 36)).trimmed());
}

// The national list's 23 columns fit the landscape page without breaking
// a word: every name and class stands whole in the PDF's text.
TEST_F(NationalWorkbooks, TheSMSListsPdfKeepsItsWordsWhole)
{
    // The shipped titles, as wide as a user sees them.
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_tr.xml"));
    const School* school = Lists().Schools.head;
    ASSERT_NE(school, nullptr);
    Build([&](ReportRequest& r) {
        r.Kind = 25;
        r.ExamID = exam->EID;
        r.InstanceID = instance->InstanceID;
        r.MyExamID = r.MyInstanceID = r.TeacherID = 0;
        r.SchoolSel = school->ScID;
        r.PdfFlag = r.ExcelFlag = 0;
    });
    ASSERT_EQ(Models().size(), 1u);
    const GridModel* grid = Models()[0]->grid("SMSListGrid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->colCount(), 23);
    ASSERT_GT(grid->rowCount(), 10);
    reports->PDFButtonClick();
    ASSERT_EQ(Written().size(), 1u);
    const std::string text = test::PdfText(Written()[0]);
    for (int r = 1; r < grid->rowCount(); ++r)
        for (int c : {1, 2, 3, 4}) {
            const std::string cell = Utf16ToUtf8(grid->text(c, r));
            EXPECT_NE(text.find(cell), std::string::npos) << cell;
        }
}

} // namespace
} // namespace zembrik
