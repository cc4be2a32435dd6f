#include "exports/pdf_request/ygs_score_pdf.h"
#include "exports/common/export_worker.h"
#include "exports/common/frame_classes.h"

#include "exports/pdf_screen/comparison_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "report_model/frame_rules.h"
#include "report_model/report_frames.h"
#include "report_model/result_trees.h"
#include "report_model/ygs_lists.h"

#include "model/current_selections.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"

#include <algorithm>

namespace zembrik {

namespace {

// The 20 score columns: six score types, the four tests with their
// subsections, the whole exam.
constexpr const char* kColumns[20] = {"YGS_1",        "YGS_2",        "YGS_3",        "YGS_4",        "YGS_5",
                                      "YGS_6",        "Sect_1",       "Sect_2",       "Sect_2_Sub_1", "Sect_2_Sub_2",
                                      "Sect_2_Sub_3", "Sect_2_Sub_4", "Sect_3",       "Sect_3_Sub_1", "Sect_3_Sub_2",
                                      "Sect_4",       "Sect_4_Sub_1", "Sect_4_Sub_2", "Sect_4_Sub_3", "Sect_0"};

std::string Control(int column, const char* suffix) { return std::string(kColumns[column]).append(suffix); }

std::shared_ptr<pdf::RenderTable> Table(std::vector<double> widthsMm, pdf::Padding padding = {})
{
    std::vector<double> points;
    for (double w : widthsMm) points.push_back(Mm(w));
    auto t = std::make_shared<pdf::RenderTable>(std::move(points));
    t->border = -1;
    t->hasHeader = true;
    t->padding = padding;
    return t;
}

// Columns `from` to `to` of the 20, the six score types 10 mm each, the
// others each a fourteenth of `lessonsMm`.
std::shared_ptr<pdf::RenderTable> ScoreTable(int from, int to, double lessonsMm)
{
    std::vector<double> widths;
    for (int c = from; c <= to; ++c) widths.push_back(c < 6 ? 10 : lessonsMm / 14);
    return Table(std::move(widths));
}

std::shared_ptr<pdf::RenderTable> Headings(const FrameModel& frame, const pdf::Font& font, int from, int to,
                                           double lessonsMm)
{
    auto t = ScoreTable(from, to, lessonsMm);
    for (int c = from; c <= to; ++c)
        CellAt(*t, c - from, 0).AddText(Caption(frame, Control(c, "_Text")), font, pdf::Align::Center);
    return t;
}

// The score types and lessons over their explanations.
std::shared_ptr<pdf::RenderTable> GroupCaption(const FrameModel& frame, const pdf::Font& font, double lessonsMm)
{
    auto t = Table({60, lessonsMm});
    CellAt(*t, 0, 0).AddText(Caption(frame, "ScoreTypeHeaderText"), font, pdf::Align::Center);
    CellAt(*t, 1, 0).AddText(Caption(frame, "BasicLessonsText"), font, pdf::Align::Center);
    CellAt(*t, 0, 1).AddText(Caption(frame, "ScoreTypeExp"), font, pdf::Align::Center);
    CellAt(*t, 1, 1).AddText(Caption(frame, "BasicLessonsExp"), font, pdf::Align::Center);
    return t;
}

void Place(PdfExportState& state, std::shared_ptr<pdf::RenderTable> table)
{
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, table);
    state.listTable = std::move(table);
}

void AddTitle(const FrameModel& frame, PdfExportState& state)
{
    state.fonts.PdfCaptionFont.size = state.fonts.PdfTextFont.size = 5;
    AddRequestTitleBlock(frame, state, {30, 170, 30, 90}, MmPadding(0.5, 12.5, 0.5, 3));
}

void AddLegend(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfCaptionFont.size = f.PdfTextFont.size = 3;
    auto table = Table({25, 10, 60, 195}, MmPadding(0.5, 1.5, 0.5, 1.5));
    std::string chosen;
    if (const FrameItem* combo = frame.item("YGSScoreType");
        combo != nullptr && combo->itemIndex >= 0 && combo->itemIndex < static_cast<int>(combo->items.size()))
        chosen = Utf8(combo->items[static_cast<std::size_t>(combo->itemIndex)]);
    CellAt(*table, 0, 0)
        .AddText(
            Joined({Caption(frame, "SelectScoreTypeLbl"), " : ", chosen, " \n", Caption(frame, "StudentNameText")}),
            f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "Participants"), f.PdfCaptionFont, pdf::Align::Left);
    auto group = GroupCaption(frame, f.PdfCaptionFont, 195);
    group->padding = {};
    PlaceItem(CellAt(*group, 0, 2), Headings(frame, f.PdfCaptionFont, 0, 5, 195));
    PlaceItem(CellAt(*group, 1, 2), Headings(frame, f.PdfCaptionFont, 6, 19, 195));
    PlaceItem(CellAt(*table, 2, 0), group);
    RowAt(*table, 0).bgColor = kShadeCaption;
    Place(state, table);
    state.averagesRow = 1;
}

void AddAverage(const FrameModel& frame, PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("An average row without its legend");
    pdf::RenderTable& table = *state.listTable;
    const int r = state.averagesRow++;
    pdf::Font bold = state.fonts.PdfBoldFont;
    bold.size = 3;
    CellAt(table, 0, r).AddText(Caption(frame, "ItemNameTxt"), bold, pdf::Align::Left);
    CellAt(table, 1, r).AddText(Caption(frame, "Participants"), bold, pdf::Align::Center);
    auto values = ScoreTable(0, 19, 195);
    for (int c = 0; c < 20; ++c) {
        pdf::Font coloured = bold;
        const FrameItem* text = frame.item(Control(c, "_Text"));
        if (c < 19 && text != nullptr) coloured.color = ToRgb(text->color);
        CellAt(*values, c, 0).AddText(Caption(frame, Control(c, "_Text")), coloured, pdf::Align::Center);
    }
    pdf::Font small = bold;
    small.size = 2;
    for (int c = 0; c < 20; ++c)
        CellAt(*values, c, 1).AddText(Caption(frame, Control(c, "_Order")), small, pdf::Align::Center);
    PlaceItem(CellAt(table, 2, r), values);
    // The rows take the shade their frames were given.
    const FrameItem* name = frame.item("ItemNameTxt");
    RowAt(table, r).bgColor = name != nullptr && name->background != colours::kWhite ? kShadeGrey : kShadeWhite;
}

void AddStudentHeading(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfCaptionFont.size = f.PdfTextFont.size = 3;
    auto table = Table({40, 5, 5, 20, 60, 160}, MmPadding(0.5, 1.5, 0.5, 1.5));
    CellAt(*table, 0, 0).AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, 2, 0).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, 3, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
    auto group = GroupCaption(frame, f.PdfCaptionFont, 160);
    PlaceItem(CellAt(*group, 0, 2), Headings(frame, f.PdfCaptionFont, 0, 19, 160));
    PlaceItem(CellAt(*table, 4, 0), group);
    RowAt(*table, 0).bgColor = kShadeCaption;
    Place(state, table);
    state.studentRow = 1;
}

void AddStudent(const FrameModel& frame, PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("A student row without its heading");
    pdf::RenderTable& table = *state.listTable;
    const int r = state.studentRow++;
    pdf::Font bold = state.fonts.PdfBoldFont;
    bold.size = 3;
    CellAt(table, 0, r).AddText(Caption(frame, "SchoolNameText"), bold, pdf::Align::Left);
    CellAt(table, 1, r).AddText(Caption(frame, "ClassNameText"), bold, pdf::Align::Center);
    CellAt(table, 2, r).AddText(Caption(frame, "StNoText"), bold, pdf::Align::Right);
    CellAt(table, 3, r).AddText(Caption(frame, "StudentNameText"), bold, pdf::Align::Left);
    auto values = ScoreTable(0, 19, 160);
    if (const GridModel* g = frame.grid("ScoresGrid"))
        for (int c = 0; c < 20; ++c) {
            pdf::Font coloured = bold;
            coloured.color = ToRgb(g->colorOf(c, 0));
            CellAt(*values, c, 0).AddText(Utf8(g->text(c, 0)), coloured, pdf::Align::Center);
            CellAt(*values, c, 1).AddText(Utf8(g->text(c, 1)), bold, pdf::Align::Center);
        }
    PlaceItem(CellAt(table, 4, r), values);
    RowAt(table, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
}

PdfExporter MakeExporter()
{
    PdfExporter e;
    e.kind = 11;
    e.titleEntry = 32;
    e.rules = {{frame_class::kReportsHdrFrm, AddTitle},
               {frame_class::kYGSFooterFrame, AddLegend},
               {frame_class::kYGSAvrgFrame, AddAverage},
               {frame_class::kYGSHeaderFrame, AddStudentHeading},
               {frame_class::kYGSFrame, AddStudent},
               {frame_class::kShowSchoolCompSubsectResultsFrm, AddComparisonTable},
               {frame_class::kShowSchoolCompTopicResultsFrm, AddComparisonTable}};
    e.landscape = [](const auto&, const PdfExportState&) { return true; };
    return e;
}

struct Ranked {
    double value = 0;
    int id = 0;
};

// Highest first; equal values keep their order.
std::vector<int> ByValue(std::vector<Ranked> list)
{
    std::stable_sort(list.begin(), list.end(), [](const Ranked& a, const Ranked& b) { return a.value > b.value; });
    std::vector<int> ids;
    for (const Ranked& r : list) ids.push_back(r.id);
    return ids;
}

bool AnyAverage(const double (&averages)[kScoreTypes])
{
    return std::any_of(std::begin(averages), std::end(averages), [](double v) { return v > 0; });
}

} // namespace

const PdfExporter& YgsScoresExporter()
{
    static const PdfExporter exporter = MakeExporter();
    return exporter;
}

std::vector<int> YgsSchoolStudentIds(const ExamInstance& instance, const School& school)
{
    std::vector<int> ids;
    for (const Eval* e = instance.evals.head; e != nullptr; e = e->next) {
        const Student* s = FindStudent(Lists(), e->SID);
        if (s != nullptr && (school.ScID < 1 || s->ScID == school.ScID)) ids.push_back(e->SID);
    }
    return ids;
}

std::vector<FrameModel> YgsScoresFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                        const School& school, const std::vector<int>& studentIds,
                                        const ReportRequest& request)
{
    const ListRegistry& lists = Lists();
    const int k = std::clamp(request.ScoreType, 0, kScoreTypes - 1);
    const int userType = context.userType;
    ReportRequest copy = request;
    std::vector<FrameModel> out;
    ReportHeaderInfo info;
    info.nameNumber = school.ScID;
    info.kind = 11;
    info.examTitle = exam->Info.str();
    info.schoolClass = SchoolDisplayName(school.Name.view());
    const Teacher* teacher = context.current != nullptr ? context.current->CurrentTeacher : nullptr;
    if (teacher != nullptr)
        info.teacher = teacher->Name.str().append(1, u' ').append(teacher->Last.view());
    else
        info.teacher.assign(1, u'-');
    info.date = instance->ITS.str();
    out.push_back(FillReportsHdrFrm(info, 0, 0, {userType, context.currentExam()}));
    out.push_back(FillYGSFooterFrame(11, k, 0, 0, copy, colours::kInfoBk, nullptr, &school, exam));
    if (ShowsGeneralResults(userType))
        out.push_back(FillYGSAvrgFrame(0, 0, copy, colours::kWhite, nullptr, nullptr, instance, exam, userType));
    std::vector<Ranked> schools;
    for (const EvalSchool* s = instance->evalSchools.head; s != nullptr; s = s->next)
        if (s->SectionID == 0 && (school.ScID == 0 || s->ScID == school.ScID) && AnyAverage(s->AvrTypeScores) &&
            FindSchool(lists, s->ScID) != nullptr)
            schools.push_back({s->AvrTypeScores[k], s->ScID});
    int p = 0;
    for (int scId : ByValue(schools)) {
        const School* row = FindSchool(lists, scId);
        const FrameColor colour = p++ % 2 == 1 ? colours::kWhite : colours::kBtnFace;
        out.push_back(FillYGSAvrgFrame(0, 0, copy, colour, nullptr, row, instance, exam, userType));
        std::vector<Ranked> classes;
        for (const EvalClass* c = instance->evalClasses.head; c != nullptr; c = c->next) {
            const Class* cls = c->SectionID == 0 && AnyAverage(c->AvrTypeScores) ? FindClass(lists, c->CID) : nullptr;
            if (cls != nullptr && cls->ScID == scId) classes.push_back({c->AvrTypeScores[k], c->CID});
        }
        for (int cid : ByValue(classes))
            out.push_back(
                FillYGSAvrgFrame(0, 0, copy, colour, FindClass(lists, cid), nullptr, instance, exam, userType));
    }
    out.push_back(FillYGSHeaderFrame(11, 0, 0, copy, colours::kInfoBk, nullptr, &school, exam));
    std::vector<Ranked> students;
    for (int id : studentIds) {
        const Eval* e = FindEval(instance, id);
        if (e != nullptr && e->sections.head != nullptr && FindStudent(lists, id) != nullptr)
            students.push_back({e->sections.head->Score[k], id});
    }
    int shown = 0;
    for (int sid : ByValue(students)) {
        copy.StudentSel = sid;
        const FrameColor colour = shown++ % 2 == 0 ? colours::kBtnFace : colours::kWhite;
        out.push_back(
            FillYGSFrame(lists, 0, 0, copy, colour, FindEval(instance, sid), FindStudent(lists, sid), exam, userType));
    }
    const AnswerKey* key = exam->answerKeys.head;
    const TreeFrameOptions to{userType, context.options.showClassSchoolSuccess};
    if (key != nullptr && key->SEs != 0 && context.options.showSubsects > 0)
        out.push_back(FillSchoolComparisonTree(TreeMapKind::Subsections, lists, exam, instance, &school, copy, 0, 0,
                                               context.options.subsectTreeShowLevelOthers, to)
                          .frame);
    if (key != nullptr && key->TEs != 0 && context.options.showSubjectAnalysis > 0)
        out.push_back(FillSchoolComparisonTree(TreeMapKind::Topics, lists, exam, instance, &school, copy, 0, 0,
                                               context.options.topicTreeShowLevelOthers, to)
                          .frame);
    return out;
}

std::optional<RequestPdfOutcome> MakeYGSScoresPDF(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                  const ReportRequest& request, const School& school)
{
    if (exam->answerKeys.head == nullptr) return std::nullopt;
    const std::vector<FrameModel> frames =
        YgsScoresFrames(context, exam, instance, school, YgsSchoolStudentIds(*instance, school), request);
    std::vector<const FrameModel*> walk;
    for (const FrameModel& f : frames) walk.push_back(&f);
    // The school's id keeps the files of one request apart.
    return WriteRequestPdf(YgsScoresExporter(), walk, context,
                           RequestPdfFileName(GetText("NoForm", "ReportItems", 32), RequestNow(context), school.ScID),
                           GetText("NoForm", "Message", 87));
}

std::vector<RequestPdfOutcome> MakeYGSScoresPDFs(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                 const ReportRequest& request)
{
    std::vector<RequestPdfOutcome> files;
    std::vector<int> ids;
    if (request.SchoolSel > 0)
        ids = {request.SchoolSel};
    else
        ids = request.SchoolSel < 0 ? context.tickedIds : context.listedIds;
    for (int id : ids) {
        const School* school = FindSchool(Lists(), id);
        if (school == nullptr) continue;
        try {
            if (auto file = MakeYGSScoresPDF(context, exam, instance, request, *school)) files.push_back(*file);
        } catch (const ExportCancelled&) {
            throw;
        } catch (const std::exception&) {
            if (context.status) context.status(GetText("NoForm", "Message", 87));
        }
    }
    return files;
}

} // namespace zembrik
