/*
 * Writes the twenty-column YGS score lists, one landscape PDF per school. MakeYGSScoresPDFs serves
 * a whole request with one shared index and grouping of pupils, while MakeYGSScoresPDF handles a
 * single given school and gathers its pupils itself. Both go through WriteSchoolFile, which has
 * YgsScoresFrames lay out the frames and then passes them to the exporter, whose rules draw them
 * by class. The title has to be drawn first, because it sets font sizes in the state that later
 * frames share.
 */
#include "exports/pdf_request/ygs_score_pdf.h"
#include "platform/export_worker.h"
#include "report_model/frame_classes.h"

#include "exports/pdf_screen/comparison_tables.h"
#include "exports/pdf_screen/title_block.h"
#include "exports/pdf_screen/ygs_score_tables.h"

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

void AddTitle(const FrameModel& frame, PdfExportState& state)
{
    // Changes the fonts in the shared state, not a local copy, so the sizes stay in force for the
    // frames drawn after the title.
    state.fonts.PdfCaptionFont.size = state.fonts.PdfTextFont.size = kReadablePoints;
    AddRequestTitleBlock(frame, state, {30, 170, 30, 90}, MmPadding(0.5, 12.5, 0.5, 3));
}

// Twenty columns; the rows give their type size back, the headings keep theirs.
YgsTableLayout RequestYgsLayout()
{
    // The legend, averages, heading and student rules all take their layout from here. A change
    // made in only one of them would put its columns out of line with the others.
    YgsTableLayout l = AllTwentyYgsLayout();
    l.rowSizesKept = false;
    return l;
}

void AddLegend(const FrameModel& frame, PdfExportState& state)
{
    AddYgsAveragesCaption(frame, state, RequestYgsLayout());
}

void AddAverage(const FrameModel& frame, PdfExportState& state) { AddYgsAveragesRow(frame, state, RequestYgsLayout()); }

void AddStudentHeading(const FrameModel& frame, PdfExportState& state)
{
    AddYgsStudentCaption(frame, state, RequestYgsLayout());
}

void AddStudent(const FrameModel& frame, PdfExportState& state) { AddYgsStudentRow(frame, state, RequestYgsLayout()); }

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
    // Twenty columns need the wide page whatever the content, so the state is not consulted,
    // unlike in the ordinary score list.
    e.landscape = [](const auto&, const PdfExportState&) { return true; };
    return e;
}

} // namespace

const PdfExporter& YgsScoresExporter()
{
    static const PdfExporter exporter = MakeExporter();
    return exporter;
}

std::vector<int> YgsSchoolStudentIds(const ExamInstance& instance, const School& school)
{
    // Builds an index for this call alone. That suits a single file; for several schools,
    // MakeYGSScoresPDFs shares one index instead.
    const RecordIndex index(Lists(), &instance);
    // An id below 1 stands for no particular school, so the pupils are asked for without a school.
    return YgsPupils(instance, index).of(school.ScID >= 1 ? &school : nullptr, nullptr);
}

std::vector<FrameModel> YgsScoresFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                        const School& school, const std::vector<int>& studentIds,
                                        const ReportRequest& request, RecordIndexPtr index)
{
    const ListRegistry& lists = Lists();
    // The caller may pass no index, as MakeYGSScoresPDF does. From here on the index is
    // dereferenced freely, so this step must come before any look-up.
    index = IndexFor(index, lists, instance);
    // Brings the score type into the valid range before it is used for ranking: -1 becomes 0, and
    // anything too large becomes the last type.
    const int k = std::clamp(request.ScoreType, 0, kScoreTypes - 1);
    const int userType = context.env.userType;
    // StudentSel is rewritten for every pupil below, so the work is done on a copy and the
    // caller's request stays as it was for the next school.
    ReportRequest copy = request;
    std::vector<FrameModel> out;
    PageSerials serials;
    ReportHeaderInfo info;
    info.nameNumber = school.ScID;
    info.kind = 11;
    info.examTitle = exam->Info.str();
    info.schoolClass = SchoolDisplayName(school.Name.view());
    const Teacher* teacher = context.current != nullptr ? context.current->CurrentTeacher : nullptr;
    // The header shows a dash when there is no selection or no current teacher.
    if (teacher != nullptr)
        info.teacher = teacher->Name.str().append(1, u' ').append(teacher->Last.view());
    else
        info.teacher.assign(1, u'-');
    info.date = instance->ITS.str();
    out.push_back(FillReportsHdrFrm(info, 0, 0, {userType, context.env.exam}));
    out.push_back(FillYGSFooterFrame(11, k, 0, 0, copy, colours::kInfoBk, nullptr, &school, exam));
    // The overall average stands above the schools here, and is shown only to user types that may
    // see general results.
    if (ShowsGeneralResults(userType))
        out.push_back(FillYGSAvrgFrame(serials, 0, 0, copy, colours::kWhite, nullptr, nullptr, instance, exam, userType,
                                       index.get()));
    const YgsGroupRanking groups = RankYgsGroups(*instance, *index, k);
    int p = 0;
    for (int scId : groups.schools) {
        // A school id of 0 keeps every ranked school; any other id keeps just its own group. The
        // test comes before p is advanced, so a single school always gets the first colour.
        if (school.ScID != 0 && scId != school.ScID) continue;
        const School* row = index->school(scId);
        // The colour changes per school, not per row. The first school and all its classes share
        // kBtnFace, the second school and its classes are white, and so on, which shows the
        // classes as one group with their school.
        const FrameColor colour = p++ % 2 == 1 ? colours::kWhite : colours::kBtnFace;
        out.push_back(
            FillYGSAvrgFrame(serials, 0, 0, copy, colour, nullptr, row, instance, exam, userType, index.get()));
        // Classes follow directly under their school, in the order the ranking gives them.
        for (int cid : groups.classesOf(scId))
            out.push_back(FillYGSAvrgFrame(serials, 0, 0, copy, colour, index->cls(cid), nullptr, instance, exam,
                                           userType, index.get()));
    }
    out.push_back(FillYGSHeaderFrame(11, 0, 0, copy, colours::kInfoBk, nullptr, &school, exam));
    int shown = 0;
    // Pupils are always sorted by the clamped type; there is no unsorted case as in the ordinary
    // score list.
    for (int sid : OrderStudentsByScore(*index, studentIds, k, true)) {
        const Eval* e = index->eval(sid);
        const Student* st = index->student(sid);
        // Statistics without any section have nothing to put in the score columns, so the pupil
        // gets no row. The skip comes before shown is advanced, which keeps the stripes regular.
        if (e == nullptr || st == nullptr || e->sections.head == nullptr) continue;
        copy.StudentSel = sid;
        const FrameColor colour = shown++ % 2 == 0 ? colours::kBtnFace : colours::kWhite;
        out.push_back(FillYGSFrame(serials, lists, 0, 0, copy, colour, e, st, exam, userType, index.get()));
    }
    // The comparisons depend on the exam's first key and on the options together. Subsections and
    // topics are tested separately, and each has its own option for the tree level.
    const AnswerKey* key = exam->answerKeys.head;
    const TreeFrameOptions to{userType, context.env.options.showClassSchoolSuccess};
    if (key != nullptr && key->SEs != 0 && context.env.options.showSubsects > 0)
        out.push_back(FillSchoolComparisonTree(TreeMapKind::Subsections, lists, exam, instance, &school, copy, 0, 0,
                                               context.env.options.subsectTreeShowLevelOthers, to, index.get())
                          .frame);
    if (key != nullptr && key->TEs != 0 && context.env.options.showSubjectAnalysis > 0)
        out.push_back(FillSchoolComparisonTree(TreeMapKind::Topics, lists, exam, instance, &school, copy, 0, 0,
                                               context.env.options.topicTreeShowLevelOthers, to, index.get())
                          .frame);
    return out;
}

namespace {

std::optional<RequestPdfOutcome> WriteSchoolFile(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                 const ReportRequest& request, const School& school,
                                                 const std::vector<int>& studentIds, const RecordIndexPtr& index)
{
    // Checked before any frame is built, so an exam without a key costs no work and yields no
    // outcome instead of an empty file.
    if (exam->answerKeys.head == nullptr) return std::nullopt;
    const std::vector<FrameModel> frames = YgsScoresFrames(context, exam, instance, school, studentIds, request, index);
    // These pointers are valid only while frames is alive and unchanged, which covers the write
    // below.
    std::vector<const FrameModel*> walk;
    walk.reserve(frames.size());
    for (const FrameModel& f : frames) walk.push_back(&f);
    // The school's id keeps the files of one request apart.
    return WriteRequestPdf(YgsScoresExporter(), walk, context,
                           RequestPdfFileName(GetText("NoForm", "ReportItems", 32), RequestNow(context), school.ScID));
}

} // namespace

std::optional<RequestPdfOutcome> MakeYGSScoresPDF(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                  const ReportRequest& request, const School& school)
{
    // The null index makes YgsScoresFrames obtain its own through IndexFor.
    return WriteSchoolFile(context, exam, instance, request, school, YgsSchoolStudentIds(*instance, school), nullptr);
}

std::vector<RequestPdfOutcome> MakeYGSScoresPDFs(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                 const ReportRequest& request)
{
    std::vector<RequestPdfOutcome> files;
    std::vector<int> ids;
    // A positive selector is a single school's id, a negative one means the ticked schools and 0
    // the listed ones.
    if (request.SchoolSel > 0)
        ids = {request.SchoolSel};
    else
        ids = request.SchoolSel < 0 ? context.tickedIds : context.listedIds;
    // One index and one grouping of the pupils serve every school's file.
    const RecordIndexPtr index = IndexFor(context.population.index, Lists(), instance);
    const YgsPupils pupils(*instance, *index);
    for (int id : ids) {
        const School* school = index->school(id);
        // An id that the index does not know is passed over without a message.
        if (school == nullptr) continue;
        // Covers both the building and the writing of one school's file. If either throws, the
        // failure text is shown, the files already made stay in the result and the next school is
        // tried.
        try {
            if (auto file = WriteSchoolFile(context, exam, instance, request, *school,
                                            pupils.of(school->ScID >= 1 ? school : nullptr, nullptr), index))
                files.push_back(*file);
        } catch (const std::exception&) {
            ShowExportStatus(context.env, GetText("NoForm", "Message", 87));
        }
    }
    return files;
}

} // namespace zembrik
