/*
 * Builds the page showing how one node of an exam's topic or subsection map was answered, and
 * turns clicks on it into the next request. BuildDetailReport resolves the selectors, rolls the
 * node up for class, school and everyone, works out a cell per student, sorts by success and
 * stacks the frames at page.bottom. The Fill functions add a frame's items first, because the
 * later steps look them up by name to set captions and shift columns. DetailDrillDown reads back
 * the request and the ItemId, ItemExtra and StudentId stored in the rows, so both sides must
 * change together.
 */
#include "report_model/detail_reports.h"

#include "report_model/build_steps.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"

#include "model/exam_links.h"
#include "model/topic_maps.h"
#include "model/topic_trees.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/rollups.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <utility>

namespace zembrik {

namespace {

FrameItem Title(std::string name, int x, int y, int w, int h, std::u16string caption, int size)
{
    return PartItem(std::move(name), ControlType::StaticText, x, y, w, h, std::move(caption), FrameFont(size, true),
                    FrameAlign::Centre);
}

// The four student columns the summary frames carry hidden, to size their shift.
void HiddenStudentColumns(FrameModel& f, int y)
{
    const struct {
        const char* name;
        int x, w;
    } cols[] = {
        {"SchoolNameText", 3, 200}, {"ClassNameText", 202, 40}, {"StNoText", 242, 40}, {"StudentNameText", 285, 180}};
    // SummaryScope reads the widths of the first two of these items and moves the last three by
    // name, so they must be in the frame before it runs, even though none of them is shown.
    for (const auto& c : cols) {
        FrameItem i = PartItem(c.name, ControlType::Label, c.x, y, c.w, 18, {}, FrameFont(11, true, true));
        i.visible = false;
        f.add(std::move(i));
    }
}

// The summary's scope: one school narrows the name by the school column,
// one class by both; the columns right of the name follow.
void SummaryScope(FrameModel& f, int scope)
{
    // With many schools the frame keeps its designed layout. The other two scopes look items up by
    // name without a null check, so the hidden columns, the name and the figures must all have
    // been added already.
    if (scope != kScopeOneClass && scope != kScopeOneSchool) return;
    const int school = f.item("SchoolNameText")->w;
    // The shift is 200 + 1 = 201 pixels for one school and 200 + 40 + 2 = 242 for one class. In a
    // level row the name's width then goes from 462 to 261 or 220, and NCorr moves from 471 to 270
    // or 229.
    const int c = scope == kScopeOneSchool ? school + 1 : school + f.item("ClassNameText")->w + 2;
    if (scope == kScopeOneSchool) f.item("ClassNameText")->x -= c;
    f.item("ItemNameText")->w -= c;
    for (const char* name : {"StNoText", "StudentNameText", "NCorr", "NIncorr", "NEmpty", "TDiffTxt"})
        f.item(name)->x -= c;
    // TSuccess is a gauge in the level rows but a text item in their header, so both lists are
    // walked. Whichever form the frame has moves by the same amount, and the title stays above its
    // bar.
    for (GaugeModel& g : f.gauges) g.x -= c;
    for (FrameItem& i : f.items)
        if (i.name == "TSuccess") i.x -= c;
}

void Background(FrameModel& f, FrameColor colour)
{
    // A combo box keeps its own background. The frame's own background is not touched here either,
    // so the row frames set f.background themselves after this call.
    for (FrameItem& i : f.items)
        if (i.type != ControlType::ComboBox) i.background = colour;
    for (GaugeModel& g : f.gauges) g.background = colour;
}

// The level rows, the thresholds and the sort all take their success from here, with the same
// NumWPT of the exam, so their values can be compared with one another.
double Success(const EvalTopic& cell, const Exam& exam) { return EvalTopicSuccessRatio(cell, exam.NumWPT); }

// Owns one roll-up list and frees it when it goes out of scope, which covers the early ways out of
// the build. Declaring the moves removes the copies, so two objects cannot free the same list.
struct RollUp {
    RollUp() = default;
    explicit RollUp(RollUpList* l) : list(l) {}
    RollUp(RollUp&& o) noexcept : list(std::exchange(o.list, nullptr)) {}
    RollUp& operator=(RollUp&& o) noexcept
    {
        // The swap hands the old list to the source object, whose destructor then frees it.
        // Assigning a temporary therefore neither leaks nor frees twice.
        std::swap(list, o.list);
        return *this;
    }
    ~RollUp()
    {
        if (list != nullptr) FreeRollUpList(list);
    }
    // The cell at the head of the list stands for the rolled-up node. It is null both without a
    // list and for a list with no cells, so callers test it before reading.
    const EvalTopic* node() const { return list != nullptr ? list->cells.head : nullptr; }
    RollUpList* list = nullptr;
};

// The roll-up functions for one kind of map, so the build can run without asking again which map
// it has. The student function returns its cell by value; the other three return lists that have
// to be freed, hence RollUp.
struct RollUps {
    EvalTopic (*student)(const Topic&, const Eval*);
    RollUpList* (*cls)(const ExamTreeMap*, const ExamInstance*, int, int);
    RollUpList* (*school)(const ExamTreeMap*, const ExamInstance*, int, int);
    RollUpList* (*general)(const ExamTreeMap*, const ExamInstance*, int, int);
};

RollUps RollUpsOf(TreeMapKind map)
{
    if (map == TreeMapKind::Topics)
        return {TopicSubtreeCellForStudent, RollUpTopicSubtreeForClass, RollUpTopicSubtreeForSchool,
                RollUpTopicSubtreeForGeneral};
    return {SubsectSubtreeCellForStudent, RollUpSubsectSubtreeForClass, RollUpSubsectSubtreeForSchool,
            RollUpSubsectSubtreeForGeneral};
}

// Builds the wanted map on first use and keeps it in the exam, which is why the exam is not const
// here. Later calls return the stored map. The builder's result goes back unchecked, so the caller
// tests it for null.
ExamTreeMap* MapOf(const ListRegistry& lists, TreeMapKind map, Exam* exam)
{
    if (map == TreeMapKind::Topics) {
        if (exam->topicMap == nullptr) exam->topicMap = BuildExamTopicMap(lists, exam);
        return exam->topicMap;
    }
    if (exam->sectionMap == nullptr) exam->sectionMap = BuildSubsectionMap(exam);
    return exam->sectionMap;
}

} // namespace

FrameModel FillTopicItemDetailHeaderFrame(int top, int left, int scope, const ReportRequest& request, FrameColor colour,
                                          const Exam& exam, int userType)
{
    FrameModel f;
    f.className = frame_class::kTopicItemDetailHeaderFrame;
    f.w = 910;
    f.h = 30;
    FrameItem name = Title("ItemNameText", 3, 6, 462, 20, u"Okul", 12);
    // Title centres its caption; the name column reads from the left, so the alignment is changed
    // before the item is moved into the frame.
    name.align = FrameAlign::Left;
    f.add(std::move(name));
    HiddenStudentColumns(f, 6);
    f.add(Title("NCorr", 470, 6, 46, 20, u"Doğru", 12));
    f.add(Title("NIncorr", 517, 6, 46, 20, u"Yanlış", 12));
    f.add(Title("NEmpty", 565, 6, 46, 20, u"Boş", 12));
    f.add(Title("TSuccess", 617, 6, 100, 20, u"Başarım", 12));
    f.add(Title("TDiffTxt", 723, 6, 59, 20, u"( % )", 12));
    ApplyFrameTexts(f, "TopicItemDetailHeaderFrame", userType);
    f.objectName = NameOf("TopicItemDetait%d_%d%d", exam.EID, request.SchoolSel, request.ClassSel);
    f.x = left;
    f.y = top;
    Background(f, colour);
    // The shift comes last and moves x values inside the frame. The frame's own place, set above,
    // does not change with the scope.
    SummaryScope(f, scope);
    return f;
}

// Makes one summary line. The threshold is the success of the level above, and 0 means there is
// none to compare with. At most one of school and cls is expected; with neither, the line speaks
// for everyone.
FrameModel FillTopicItemDetailFrame(int top, int left, int row, double threshold, int scope, FrameColor colour,
                                    const ReportRequest& request, const School* school, const Class* cls,
                                    const EvalTopic& cell, const Exam& exam)
{
    FrameModel f;
    f.className = frame_class::kTopicItemDetailFrame;
    f.w = 840;
    f.h = 23;
    FrameItem name = PartItem("ItemNameText", ControlType::Label, 2, 3, 462, 18, {}, FrameFont(12, true, true));
    name.color = colours::kNavy;
    name.link = true;
    f.add(std::move(name));
    HiddenStudentColumns(f, 3);
    auto number = [&](const char* n, int x) {
        f.add(PartItem(n, ControlType::StaticText, x, 3, 46, 18, {}, FrameFont(13), FrameAlign::Centre));
    };
    number("NCorr", 471);
    number("NIncorr", 518);
    number("NEmpty", 566);
    f.gauges.push_back(PartGauge("TSuccess", 615, 5, 100, 12, colours::kLime, colours::kBlack));
    f.add(PartItem("TDiffTxt", ControlType::StaticText, 721, 3, 59, 18, {}, FrameFont(13), FrameAlign::Centre));
    f.keepRequest(request);
    f.objectName = NameOf("TopicItemDetail%d", row);
    f.fields.ItemType = row;
    f.x = left;
    f.y = top;
    SummaryScope(f, scope);
    Background(f, colour);
    f.background = colour;
    FrameItem* item = f.item("ItemNameText");
    // The pointer that is set decides both the caption and the field a click is read from: a
    // school goes to ItemExtra, a class to ItemId. The school is tested first, so a class row must
    // be made with a null school.
    if (school != nullptr) {
        item->caption = SchoolDisplayName(school->Name.view());
        f.fields.ItemExtra = school->ScID;
    } else if (cls != nullptr) {
        item->caption = cls->ClassName.str();
        f.fields.ItemId = cls->CID;
    } else {
        item->caption = GetText("NoForm", "MiscItems", 26);
    }
    // The level rows show shares as percentages, a ratio of 0.25 becoming 25, because groups of
    // different sizes are compared. The student rows further down show plain counts instead.
    f.item("NCorr")->caption = FrameNumber(100.0 * EvalTopicRightRatio(cell), 4, 2);
    f.item("NIncorr")->caption = FrameNumber(100.0 * EvalTopicWrongRatio(cell), 4, 2);
    f.item("NEmpty")->caption = FrameNumber(100.0 * EvalTopicBlankRatio(cell), 4, 2);
    const double s = Success(cell, exam);
    const bool below = BelowParent(s, threshold);
    // Red wins over the other colours. Silver marks a row with a threshold of 0, such as the first
    // row of the summary, and green one that is not below the level above it.
    const FrameColor bar = below ? colours::kRed : threshold == 0 ? kSilver : colours::kGreen;
    FrameItem* text = f.item("TDiffTxt");
    SetSuccessGauge(f.gauges.front(), text, s, bar);
    // Set after SetSuccessGauge, which is also handed this item, so the colour chosen here is the
    // one that stands.
    text->color = below ? colours::kRed : colours::kBlack;
    return f;
}

FrameModel FillTopicDetailHeaderFrame(int top, int left, int scope, const ReportRequest& request, FrameColor colour,
                                      const Exam& exam, int userType)
{
    FrameModel f;
    f.className = frame_class::kTopicDetailHeaderFrame;
    f.w = 910;
    f.h = 54;
    f.keepRequest(request);
    // The school and student name titles are turned from static text into labels, the control type
    // their columns also have in the student rows.
    FrameItem school = Title("SchoolNameText", 3, 28, 200, 20, u"Okul", 12);
    school.type = ControlType::Label;
    f.add(std::move(school));
    f.add(Title("ClassNameText", 202, 28, 40, 20, u"Şube", 12));
    f.add(Title("StNoText", 242, 28, 40, 20, u"No", 12));
    FrameItem name = Title("StudentNameText", 285, 28, 180, 20, u"Adı Soyadı", 12);
    name.type = ControlType::Label;
    f.add(std::move(name));
    f.add(Title("NCorr", 471, 28, 46, 20, u"Doğru", 12));
    f.add(Title("NIncorr", 518, 28, 46, 20, u"Yanlış", 12));
    f.add(Title("NEmpty", 566, 28, 46, 20, u"Boş", 12));
    f.add(Title("NOpenEnded", 615, 28, 46, 20, u"A.U.", 12));
    f.add(Title("TSuccess", 662, 28, 100, 20, u"Başarım", 12));
    f.add(Title("TDiffTxt", 767, 28, 59, 20, u"( % )", 12));
    // The combo box sits at the top of the frame and the titles start at 28, below its 23 pixels.
    // That is why this header is 54 high while the summary's header is 30.
    FrameItem combo = PartItem("OrderDiff", ControlType::ComboBox, 705, 0, 123, 23, {}, FrameFont(13, true));
    combo.items = {u"Zordan - Kolaya", u"Kolaydan - Zora", u"Numara Sırası"};
    f.add(std::move(combo));
    ApplyFrameTexts(f, "TopicDetailHeaderFrame", userType);
    f.objectName = NameOf("TopiDetait%d_%d%d", exam.EID, request.SchoolSel, request.ClassSel);
    f.x = left;
    f.y = top;
    Background(f, colour);
    // The combo's items are indexed by OrderOption, so the list shows the order the page was built
    // with. DetailDrillDown reads the same itemIndex back when the choice changes.
    f.item("OrderDiff")->itemIndex = request.OrderOption;
    ApplyListScope(f, scope, "SchoolNameText", "ClassNameText");
    return f;
}

// Makes one student's row. The school, class, number and name items are links, and the ids stored
// in the frame's fields are what a click on them is resolved from.
FrameModel FillTopicDetailFrame(const ListRegistry& lists, int top, int left, double threshold, int scope,
                                FrameColor colour, const ReportRequest& request, const Student& student,
                                const EvalTopic& cell, const Exam& exam, const RecordIndex* index)
{
    FrameModel f;
    f.className = frame_class::kTopicDetailFrame;
    f.w = 854;
    f.h = 23;
    // Sized once: a page of every pupil holds these rows by the hundred
    // thousand, and each growth left a freed block between them.
    f.items.reserve(9); // the items below
    auto link = [&](const char* n, int x, int w, int size, std::u16string caption, FrameAlign align) {
        FrameItem i =
            PartItem(n, ControlType::Label, x, 3, w, 18, std::move(caption), FrameFont(size, true, true), align);
        i.color = colours::kNavy;
        i.link = true;
        f.add(std::move(i));
    };
    link("SchoolNameText", 3, 200, 13, u"Okul", FrameAlign::Left);
    link("ClassNameText", 202, 40, 11, u"Şube", FrameAlign::Left);
    link("StNoText", 242, 40, 11, {}, FrameAlign::Right);
    link("StudentNameText", 285, 180, 11, {}, FrameAlign::Left);
    auto number = [&](const char* n, int x, int w) {
        f.add(PartItem(n, ControlType::StaticText, x, 3, w, 18, {}, FrameFont(13), FrameAlign::Centre));
    };
    number("NCorr", 471, 46);
    number("NIncorr", 518, 46);
    number("NEmpty", 566, 46);
    number("NOpenEnded", 614, 46);
    // The gauge lives in its own list, so it does not count towards the nine items reserved: four
    // links and five numbers, TDiffTxt being the fifth.
    f.gauges.push_back(PartGauge("TSuccess", 668, 5, 100, 13, colours::kLime, colours::kBlack));
    number("TDiffTxt", 774, 59);
    f.keepRequest(request);
    f.objectName = NameOf("TopicDetail%d", student.SID);
    f.fields.StudentId = student.SID;
    f.x = left;
    f.y = top;
    ApplyListScope(f, scope, "SchoolNameText", "ClassNameText");
    Background(f, colour);
    f.background = colour;
    // ItemExtra is filled in only when the school is found. DetailDrillDown opens nothing from the
    // school link while that field is not above 0.
    if (const School* school = SchoolIn(index, lists, student.ScID)) {
        f.item("SchoolNameText")->caption = SchoolDisplayName(school->Name.view());
        f.fields.ItemExtra = school->ScID;
    }
    // ItemId serves more than the class link: the student's name and number links also need it
    // above 0 before they open anything.
    if (const Class* cls = ClassIn(index, lists, student.CID)) {
        f.item("ClassNameText")->caption = cls->ClassName.str();
        f.fields.ItemId = cls->CID;
    }
    f.item("StNoText")->caption = IntText(student.ZembrikID);
    f.item("StudentNameText")->caption = StudentDisplayName(student);
    // Each figure adds two counters of the cell: an NCorr of 7 and an NFibCorr of 2 show as 9.
    // NOpen is kept out of these sums and has a column of its own.
    f.item("NCorr")->caption = IntText(cell.NCorr + cell.NFibCorr);
    f.item("NIncorr")->caption = IntText(cell.NWrong + cell.NFibWrong);
    f.item("NEmpty")->caption = IntText(cell.NEmpty + cell.NFibEmpty);
    f.item("NOpenEnded")->caption = IntText(cell.NOpen);
    const double s = Success(cell, exam);
    const bool below = BelowParent(s, threshold);
    FrameItem* text = f.item("TDiffTxt");
    SetSuccessGauge(f.gauges.front(), text, s, below ? colours::kRed : colours::kLime);
    text->color = below ? colours::kRed : colours::kBlack;
    return f;
}

// Works in two halves: first every figure is computed and sorted, then the frames are made from
// the top of the page down. The early returns leave a valid page holding whatever was added up to
// that point.
StackedPage BuildDetailReport(const ReportInputs& in, TreeMapKind mapKind, Exam* exam, const ExamInstance* instance,
                              const ReportRequest& request, int top)
{
    StackedPage page;
    page.bottom = top;
    const ListRegistry& lists = *in.lists;
    // A selector of 0 or less, or an id that is not found, leaves a null pointer. That level then
    // has no roll-up and no summary row, and the build goes on without it.
    const School* school = request.SchoolSel > 0 ? FindSchool(lists, request.SchoolSel) : nullptr;
    const Class* cls = request.ClassSel > 0 ? FindClass(lists, request.ClassSel) : nullptr;
    const Teacher* teacher = request.TeacherID > 0 ? FindTeacher(lists, request.TeacherID) : nullptr;
    const std::vector<int> ids = CollectReportStudentIds(in.population, instance, request.SchoolSel, request.ClassSel);
    if (ids.empty()) return page;
    const int kind = mapKind == TreeMapKind::Topics ? 23 : 24;
    const int userType = in.selections.context.userType;
    // Decides whether this user sees the row for everyone. When false that roll-up is not made,
    // and generalSuccess stays 0.
    const bool all = ShowsGeneralResults(userType);

    ReportHeaderInfo info;
    // Starts from 1 and adds the ids of the selected levels: school 12 with class 40 gives 53, and
    // neither gives 1.
    info.nameNumber = 1 + (school != nullptr ? school->ScID : 0) + (cls != nullptr ? cls->CID : 0);
    info.kind = kind;
    info.examTitle = exam->Info.str();
    info.schoolClass = ReportSchoolClassText(school, cls);
    info.teacher = ReportTeacherText(teacher);
    info.date = instance->ITS.str();
    page.add(FillReportsHdrFrm(info, 0, page.bottom, in.selections.context));

    const ExamTreeMap* map = MapOf(lists, mapKind, exam);
    Topic* node = map != nullptr ? FindTopicNodeInList(map->firstRoot, request.NodeID) : nullptr;
    if (node == nullptr) return page;

    const RollUps fns = RollUpsOf(mapKind);
    const int nodeId = request.NodeID;
    RollUp classUp, schoolUp, generalUp;
    // Only selected levels are rolled up. The lists stay owned by these three objects until the
    // function returns, so the cells read through node() remain valid while the frames are filled.
    if (cls != nullptr) classUp = RollUp(fns.cls(map, instance, cls->CID, nodeId));
    if (school != nullptr) schoolUp = RollUp(fns.school(map, instance, school->ScID, nodeId));
    if (all) generalUp = RollUp(fns.general(map, instance, 1, nodeId));

    // The pupil's cell alone, made without a roll-up list: a list made and
    // freed for each of a hundred thousand pupils only kept the allocator
    // busy between the page's own rows.
    struct Row {
        const Student* student = nullptr;
        EvalTopic cell;
    };
    // Held for the whole build, because the student rows are given the raw pointer from
    // index.get().
    const RecordIndexPtr index = IndexFor(in.index, lists, instance);
    std::vector<Row> rows;
    rows.reserve(ids.size());
    // Each row's success and record beside its place: the sort reads one
    // array, and the walk in its order finds the record to ask for ahead
    // without a read of the rows at random first.
    struct Place {
        double success = 0;
        int row = 0;
        const Student* student = nullptr;
    };
    std::vector<Place> sorted;
    sorted.reserve(ids.size());
    BuildCount count(static_cast<int>(ids.size()));
    std::array<const Eval*, kEvalCellsBatch> evals{};
    for (std::size_t first = 0; first < ids.size(); first += evals.size()) {
        // The last batch may be short: if a batch held 4, ten ids would be taken as 4, 4 and 2.
        const std::size_t batch = std::min(evals.size(), ids.size() - first);
        for (std::size_t k = 0; k < batch; ++k) evals[k] = index->eval(ids[first + k]);
        // The records of the whole batch are looked up first, so that their cells can be requested
        // together before the loop below reads them. The span stops at batch, which keeps pointers
        // left over from the previous round out of a short last one.
        FetchEvalCells(std::span(evals.data(), batch),
                       mapKind == TreeMapKind::Topics ? EvalCells::Topics : EvalCells::Subsections);
        for (std::size_t k = 0; k < batch; ++k) {
            count.Step();
            Row r;
            r.student = index->student(ids[first + k]);
            r.cell = fns.student(*node, evals[k]);
            // rows.size() is read before the push below, so it is the index that the new row is
            // about to get. Swapping the two pushes would make each place point one row too far.
            sorted.push_back({Success(r.cell, *exam), static_cast<int>(rows.size()), r.student});
            rows.push_back(r);
        }
    }
    // Stable, so students with equal success keep the order in which their ids were collected, and
    // the same input gives the same page.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Place& a, const Place& b) { return a.success < b.success; });

    TextItem path;
    path.id = 1;
    path.bold = 1;
    path.size = 10;
    // The node's path is followed by its question count in brackets, so a node with 12 questions
    // ends in " [12]".
    path.text = TopicNodePath(node) + Utf8ToUtf16(" [" + std::to_string(node->QuestionCount) + "]");
    page.add(FillTextItemFrm(page.bottom, 0, request, path));

    const EvalTopic empty{};
    // A list without cells still gets its summary row, filled from the empty cell; a level without
    // a list gets no row at all. This is why the rows below test list and not node().
    auto cellOf = [&](const RollUp& u) { return u.node() != nullptr ? *u.node() : empty; };
    const double classSuccess = classUp.node() != nullptr ? Success(*classUp.node(), *exam) : 0;
    const double schoolSuccess = schoolUp.node() != nullptr ? Success(*schoolUp.node(), *exam) : 0;
    const double generalSuccess = generalUp.node() != nullptr ? Success(*generalUp.node(), *exam) : 0;
    // A class outranks a school, since its page needs neither of the two columns. The scope only
    // lays out the columns; the students were chosen by the selectors above.
    const int scope = cls != nullptr ? kScopeOneClass : school != nullptr ? kScopeOneSchool : kScopeManySchools;

    page.add(FillTopicItemDetailHeaderFrame(page.bottom, 0, scope, request, colours::kInfoBk, *exam, userType));
    // The thresholds form a chain: everyone is shown against 0, the school against everyone, and
    // the class against the school. If everyone scores 0.60 and the school 0.55, those are the
    // values passed to the school's and the class's row.
    if (all) {
        page.add(FillTopicItemDetailFrame(page.bottom, 0, 1, 0, scope, colours::kWhite, request, nullptr, nullptr,
                                          cellOf(generalUp), *exam));
        if (schoolUp.list != nullptr)
            page.add(FillTopicItemDetailFrame(page.bottom, 0, 2, generalSuccess, scope, colours::kBtnFace, request,
                                              school, nullptr, cellOf(schoolUp), *exam));
    } else if (schoolUp.list != nullptr) {
        // Without the row for everyone the school opens the summary, so it takes the threshold 0
        // and the white background of a first row.
        page.add(FillTopicItemDetailFrame(page.bottom, 0, 2, 0, scope, colours::kWhite, request, school, nullptr,
                                          cellOf(schoolUp), *exam));
    }
    if (classUp.list != nullptr)
        page.add(FillTopicItemDetailFrame(page.bottom, 0, 3, schoolSuccess, scope, colours::kWhite, request, nullptr,
                                          cls, cellOf(classUp), *exam));

    // Leaves a gap of 30 pixels between the summary and the list of students.
    page.bottom += 30;
    // The pupils' rows and the header before them, placed without a growth
    // that would move every row made so far.
    page.frames.reserve(page.frames.size() + 1 + rows.size());
    page.add(FillTopicDetailHeaderFrame(page.bottom, 0, scope, request, colours::kInfoBk, *exam, userType));
    // Students are measured against the narrowest selected level: the class, else the school, else
    // everyone. A level without a result gives 0.
    const double threshold = cls != nullptr ? classSuccess : school != nullptr ? schoolSuccess : generalSuccess;
    const int n = static_cast<int>(sorted.size());
    // Option 0 walks up from the lowest success; other values walk the same array from its end.
    // With five students, step 0 is place 0 or place 4, and ties come out reversed in the second
    // case.
    auto placeOf = [&](int step) { return request.OrderOption == 0 ? step : n - 1 - step; };
    auto placeAt = [&](int step) -> const Place& { return sorted[static_cast<std::size_t>(placeOf(step))]; };
    constexpr int kAhead = static_cast<int>(kFetchAhead);
    for (int step = 0; step < n; ++step) {
        // In order of success the pupils' records and cells are read at random.
        if (step + kAhead < n) {
            // Asks for the data of the row kAhead steps further on, so it can arrive while the
            // rows before it are made. The last kAhead steps have nothing left to ask for. This
            // affects speed alone, not the page.
            const Place& ahead = placeAt(step + kAhead);
            FetchStudent(ahead.student, true);
            const auto* row = reinterpret_cast<const char*>(&rows[static_cast<std::size_t>(ahead.row)]);
            // A Row can start in one cache line and end in another, so both its first and its last
            // byte are requested.
            __builtin_prefetch(row);
            __builtin_prefetch(row + sizeof(Row) - 1);
        }
        // The stripe follows the place in the sorted array, not the step. With four students
        // walked from the end, the first row has k = 3 and takes kBtnFace.
        const int k = placeOf(step);
        const Row& r = rows[static_cast<std::size_t>(placeAt(step).row)];
        // An id without a student record was still given a cell and a place in the sort; it is
        // dropped here, and its stripe goes with it.
        if (r.student == nullptr) continue;
        page.add(FillTopicDetailFrame(lists, page.bottom, 0, threshold, scope,
                                      k % 2 == 0 ? colours::kWhite : colours::kBtnFace, request, *r.student, r.cell,
                                      *exam, index.get()));
    }
    return page;
}

// The frame's class and the clicked item together choose the branch. The target request is written
// only on the paths that return true, so after false it is unchanged.
bool DetailDrillDown(const ListRegistry& lists, const FrameModel& frame, const std::string& item, ReportRequest& to)
{
    if (!frame.hasRequest) return false;
    const ReportRequest& from = frame.request;
    const std::string& cls = frame.className;
    // Copies what stays the same whatever was clicked, above all the exam, the sitting and the
    // node. Each branch must still set Kind, the three selectors, OrderOption and ScoreType
    // itself.
    auto run = [&] {
        to.TeacherID = from.TeacherID;
        to.ExamID = from.ExamID;
        to.InstanceID = from.InstanceID;
        to.MyExamID = from.MyExamID;
        to.MyInstanceID = from.MyInstanceID;
        to.Session = from.Session;
        to.NodeID = from.NodeID;
    };
    if (cls == frame_class::kTopicDetailHeaderFrame && item == "OrderDiff") {
        const FrameItem* combo = frame.item("OrderDiff");
        run();
        to.Kind = from.Kind;
        to.ClassSel = from.ClassSel;
        to.SchoolSel = from.SchoolSel;
        to.StudentSel = from.StudentSel;
        // The one field that differs from the old request: everything else is carried over, so the
        // same page is built again in the newly chosen order.
        to.OrderOption = combo != nullptr ? combo->itemIndex : from.OrderOption;
        to.ScoreType = from.ScoreType;
        return true;
    }
    if (cls == frame_class::kTopicItemDetailFrame && item == "ItemNameText") {
        run();
        to.OrderOption = from.OrderOption;
        to.ScoreType = from.ScoreType;
        to.Kind = from.Kind;
        to.StudentSel = from.StudentSel;
        // A class row has ItemId above 0, a school row has ItemExtra, and the row for everyone has
        // neither. Class 40 of school 12 gives ClassSel 40 and SchoolSel 12, school 12 gives 0 and
        // 12, and everyone gives 0 and 0. A class that can no longer be found keeps its id with
        // SchoolSel -1.
        const int classId = frame.fields.ItemId;
        const Class* c = classId > 0 ? FindClass(lists, classId) : nullptr;
        to.ClassSel = classId > 0 ? classId : 0;
        to.SchoolSel = classId > 0                  ? (c != nullptr ? c->ScID : -1)
                       : frame.fields.ItemExtra > 0 ? frame.fields.ItemExtra
                                                    : 0;
        return true;
    }
    if (cls != frame_class::kTopicDetailFrame) return false;
    const int classId = frame.fields.ItemId;
    const Class* c = classId > 0 ? FindClass(lists, classId) : nullptr;
    const int classSchool = c != nullptr ? c->ScID : -1;
    // Tested before the class id, so a student without a class can still open his school. ClassSel
    // is cleared so that the whole school is shown.
    if (item == "SchoolNameText") {
        // A row without a school opens nothing, as the class link does.
        if (frame.fields.ItemExtra <= 0) return false;
        run();
        to.OrderOption = from.OrderOption;
        to.ScoreType = from.ScoreType;
        to.Kind = from.Kind;
        to.ClassSel = 0;
        to.SchoolSel = frame.fields.ItemExtra;
        to.StudentSel = from.StudentSel;
        return true;
    }
    // From here on a class is required, for the student's links as well as for the class link.
    if (classId <= 0) return false;
    if (item == "ClassNameText") {
        run();
        to.OrderOption = from.OrderOption;
        to.ScoreType = from.ScoreType;
        to.Kind = from.Kind;
        to.ClassSel = classId;
        to.SchoolSel = classSchool;
        to.StudentSel = from.StudentSel;
        return true;
    }
    if (item == "StudentNameText" || item == "StNoText") {
        run();
        to.OrderOption = from.OrderOption;
        to.ScoreType = from.ScoreType;
        // The only branch that leaves the current kind of page: it asks for kind 3 and selects the
        // student stored in the row.
        to.Kind = 3;
        to.ClassSel = classId;
        to.SchoolSel = classSchool;
        to.StudentSel = frame.fields.StudentId;
        return true;
    }
    return false;
}

} // namespace zembrik
