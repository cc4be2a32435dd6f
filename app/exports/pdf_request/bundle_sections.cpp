/*
 * Lays the title block, exam statistics and question difficulty of a bundle into one growing
 * document. Every section here starts in AddBundleSectionTitle, which raises state.section, places
 * an outer table and leaves it in the state as the layout for the blocks that follow, so the title
 * must come before any caption or row. HeaderOf gathers the texts a title frame is made from, and
 * TitleAnchor names the title so that links elsewhere in the bundle can reach it. A difficulty
 * pass with nothing to show returns before its title, which leaves the section index unchanged.
 */
#include "exports/pdf_request/bundle_sections.h"

#include "exports/pdf_screen/difficulty_tables.h"
#include "exports/pdf_screen/exam_stats_table.h"
#include "exports/pdf_screen/title_block.h"

#include "report_model/answer_reports.h"
#include "report_model/difficulty_frames.h"
#include "report_model/item_frames.h"
#include "report_model/item_stats.h"
#include "report_model/report_frames.h"

#include "model/list_registry.h"
#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

// The title's anchor: the exam statistics', the institution's score list's,
// or a school's text items' (with its school), whichever the title is.
std::string TitleAnchor(const FrameModel& header)
{
    const FrameItem* item = header.item("Header");
    const std::u16string title = item != nullptr ? item->caption : std::u16string();
    std::string anchor;
    // The anchor is the title text itself. AddBundleSectionTitle builds its links from entries 4
    // and 24 as well, so a link finds its title only while both sides read the same entries.
    for (int entry : {4, 24})
        if (title == GetText("NoForm", "ReportItems", entry)) anchor = Utf8(title);
    // Several schools can share this title, so the school's caption is appended to tell their
    // anchors apart: title T and school S give TS.
    if (title == GetText("NoForm", "ReportItems", 26))
        anchor = Joined({Utf8(title), Caption(header, "SchoolClassName")});
    // Any other title keeps an empty anchor name.
    return anchor;
}

// Collects the header texts shared by both kinds of section. A set of 0 stands for the exam as a
// whole, and cls, school and teacher are handed to the text functions as they come, null included.
ReportHeaderInfo HeaderOf(int index, int kind, const Exam& exam, const ExamInstance& instance, int set,
                          const Class* cls, const School* school, const Teacher* teacher)
{
    ReportHeaderInfo info;
    info.nameNumber = index;
    info.kind = kind;
    info.examTitle = ReportExamText(&exam, set);
    info.schoolClass = ReportSchoolClassText(school, cls);
    info.teacher = ReportTeacherText(teacher);
    info.date = instance.ITS.str();
    return info;
}

// One difficulty section for one answer-key set: counts the answers of the selected students,
// computes the difficulty, then writes title, caption and sorted rows. All the checks stand before
// the title, because a title once placed has already used up a section.
int DifficultyPass(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                   const ReportRequest& request, int set)
{
    if (KeyOfBooklet(exam, set) == nullptr) return state.section;
    const std::vector<int> students = CollectReportStudentIds(context.population, request.SchoolSel, request.ClassSel);
    if (students.empty()) return state.section;
    ItemStatsTable table;
    if (!CountItemStats(exam, instance, set, students, table)) return state.section;
    // Must run before DifficultyOrder, which sorts by the figures in this table.
    ComputeDifficulty(table);
    // An order the three choices do not name is taken as hardest first.
    const int order = request.OrderOption >= 0 && request.OrderOption <= 2 ? request.OrderOption : 0;
    const ListRegistry& lists = Lists();
    const FrameContext frameContext{context.env.userType, context.env.exam};
    AddBundleSectionTitle(
        FillReportsHdrFrm(HeaderOf(set, 10, *exam, *instance, set, FindClass(lists, request.ClassSel),
                                   FindSchool(lists, request.SchoolSel), FindTeacher(lists, request.TeacherID)),
                          0, 0, frameContext),
        state);
    // A blank request rather than the caller's: the frames get only the order actually used, so an
    // OrderOption of 3 or -1 reaches the caption as 0, in step with the sorting below.
    ReportRequest working{};
    working.OrderOption = order;
    AddDifficultyCaption(
        FillQuestionDifficultyHeaderFrame(set, 0, 0, working, colours::kInfoBk, *exam, context.env.userType), state);
    // DifficultyOrder gives positions in table.rows, not question numbers; the number to show
    // comes from the row itself.
    for (int q : DifficultyOrder(table, order)) {
        const ItemStats& row = table.rows[static_cast<std::size_t>(q)];
        // Session carries the question number here and is overwritten for each row before its
        // frame is filled.
        working.Session = row.question;
        AddDifficultyRow(FillQuestionDifficultyFrame(set, 0, 0, working, row, *exam), state);
    }
    return state.section;
}

} // namespace

void AddBundleSectionTitle(const FrameModel& header, PdfExportState& state)
{
    // Raised first, since state.Section() below has to give the new section and not the last one
    // filled.
    ++state.section;
    const pdf::PdfFontSet& f = state.fonts;
    auto outer = MmTable({state.landscape ? 285.0 : 195.0});
    outer->padding = MmPadding(0.5, 5, 0.5, 5);
    outer->border = -1;
    outer->hasHeader = true;
    auto title = MmTable({state.landscape ? 280.0 : 190.0});
    title->border = -1;
    pdf::RenderCell& titleCell = CellAt(*title, 0, 0);
    titleCell.AddText(Caption(header, "Header"), f.PdfTitleFont, pdf::Align::Center);
    if (ItemVisible(header, "ScoreTypeText"))
        titleCell.AddParagraph().AddText(Caption(header, "ScoreTypeText"), f.PdfCaptionFont, pdf::Align::Center);
    titleCell.linkName = TitleAnchor(header);
    CellAt(*title, 0, 1).AddText("\r\r", f.PdfTitleFont, pdf::Align::Center);
    auto info = state.landscape ? MmTable({30, 180, 30, 50}) : MmTable({30, 90, 30, 50});
    info->border = -1;
    info->padding = MmPadding(0.5, 2, 0.5, 2);
    const std::string statsLink = Utf8(GetText("NoForm", "ReportItems", 4));
    // The school and class lead to the bundle's own score list: the school's
    // in the school bundle, the institution's otherwise.
    const std::string listLink = Utf8(GetText("NoForm", "ReportItems", state.kind == 12 ? 12 : 24));
    CellAt(*info, 0, 0).AddText(Caption(header, "StaticText1"), f.PdfCaptionFont);
    CellAt(*info, 1, 0).AddText(Caption(header, "ExamName"), f.PdfNavyFont, pdf::Align::Left, statsLink);
    CellAt(*info, 2, 0).AddText(Caption(header, "StaticText3"), f.PdfCaptionFont);
    CellAt(*info, 3, 0).AddText(Caption(header, "ExamDate"), f.PdfTextFont);
    CellAt(*info, 0, 1).AddText(Caption(header, "StaticText2"), f.PdfCaptionFont);
    CellAt(*info, 1, 1).AddText(Caption(header, "SchoolClassName"), f.PdfNavyFont, pdf::Align::Left, listLink);
    CellAt(*info, 2, 1).AddText(Caption(header, "StaticText4"), f.PdfCaptionFont);
    CellAt(*info, 3, 1).AddText(Caption(header, "TeacherName"), f.PdfTextFont);
    // Title and info table share the outer table's row 0, its header row, so they repeat together
    // on the section's later pages.
    pdf::RenderCell& head = CellAt(*outer, 0, 0);
    PlaceItem(head, title);
    PlaceItem(head, info);
    PlaceItem(state.Section(), outer);
    // Later blocks add their rows to this table. They start at row 1 because row 0 holds the title
    // block.
    state.sectionLayout = outer;
    state.layoutRow = 1;
}

int AddBundleExamStats(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                       const ReportRequest& request)
{
    const ListRegistry& lists = Lists();
    return WriteBundleExamStats(state, context, exam, instance, FindClass(lists, request.ClassSel),
                                FindSchool(lists, request.SchoolSel), FindTeacher(lists, request.TeacherID));
}

// Always adds exactly one section, without checking for students or a key. A null school is passed
// to the statistics as id 0, and exam and instance must not be null.
int WriteBundleExamStats(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                         const Class* cls, const School* school, const Teacher* teacher)
{
    const FrameContext frameContext{context.env.userType, context.env.exam};
    AddBundleSectionTitle(
        FillReportsHdrFrm(HeaderOf(1, 6, *exam, *instance, 0, cls, school, teacher), 0, 0, frameContext), state);
    AddExamStats(FillExamStatsFrame(*exam, *instance, school != nullptr ? school->ScID : 0, 0, 0, context.env.userType),
                 state);
    return state.section;
}

int AddBundleQuestionDifficulty(PdfExportState& state, const RequestPdfContext& context, Exam* exam,
                                ExamInstance* instance, const ReportRequest& request)
{
    // Set 0 means one pass for the whole exam. Otherwise sets count from 1: three answer keys give
    // passes 1, 2 and 3, and a pass without data leaves no gap in the section numbers. The passes'
    // results can be dropped because state.section holds the same index.
    if (exam->SUC == 0) return DifficultyPass(state, context, exam, instance, request, 0);
    for (int set = 1; set <= exam->answerKeys.count; ++set)
        DifficultyPass(state, context, exam, instance, request, set);
    return state.section;
}

} // namespace zembrik
