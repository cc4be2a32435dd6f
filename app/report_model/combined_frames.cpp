/*
 * Builds the frames of the combined report pages: heading, exam choice rows, column header,
 * student rows, averages rows and the footer with its score type box. The fillers that show score
 * columns take their number and their place in the combined arrays from CombinedShapeOf, and the
 * item names from the type names, so the frames of one page agree. ExamChoiceTable and
 * ChoiceRowClicked keep the component exams that were picked. CombinedDrillDown goes the other
 * way: it reads the request and fields a filler stored in a frame and turns a click into the next
 * request.
 */
#include "report_model/combined_frames.h"

#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/report_spine.h"
#include "report_model/score_lists.h"

#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <cstdio>

namespace zembrik {

namespace {

// The value for tytAyt true is the last argument, not the first.
const char* Cls(bool tytAyt, const char* ygs, const char* tyt) { return tytAyt ? tyt : ygs; }

// A format with fewer than four places leaves the extra arguments unused, which printf allows.
// Each place must be an int, and the text is cut at 95 characters.
std::u16string Pair(const char* format, int a, int b, int c = 0, int d = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return Utf8ToUtf16(text);
}

// The item names of the score columns ("MF_1", "SAY", ...).
std::string TypeItem(bool tytAyt, int c)
{
    // Callers add _Text or _Order to this name when they create an item and again when they look
    // it up, so both sides must build it here.
    std::string name = Utf16ToUtf8(CombinedTypeNames(tytAyt)[static_cast<std::size_t>(c)]);
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
}

// Left edge of score column c: steps of 81 (TYT+AYT) or of 75 and 76 in turn.
int ColumnX(bool tytAyt, int start, int c) { return tytAyt ? start + 81 * c : start + 75 * c + c / 2; }

FrameItem Bold(std::string name, int x, int y, int w, int h, std::u16string caption, int pixels = 11,
               FrameAlign align = FrameAlign::Centre)
{
    return PartItem(std::move(name), ControlType::StaticText, x, y, w, h, std::move(caption), FrameFont(pixels, true),
                    align);
}

const double kNoValues[kCombinedScores] = {};

template <class R>
const double (&AveragesOf(const R* r))[kCombinedScores]
{
    // A missing record and a record without combined averages both read as zeros, which the
    // callers show as no value.
    return r != nullptr && r->combined ? r->combined->CombAvr : kNoValues;
}

} // namespace

// Both exam families share one array of combined scores: the twelve YGS/LYS types start at place
// 0, the four TYT+AYT types right after them at 12.
CombinedShape CombinedShapeOf(bool tytAyt)
{
    return tytAyt ? CombinedShape{true, 26, 4, 12, 27} : CombinedShape{false, 18, 12, 0, 17};
}

// Kinds 26 and 27 are the TYT+AYT pages; any other kind gets the YGS/LYS shape.
CombinedShape CombinedShapeOfKind(int kind) { return CombinedShapeOf(kind == 26 || kind == 27); }

// The order is a contract: a name's position is its column number, its line in the footer's box
// and, added to firstIndex, its place in the combined arrays. The lists are built once and handed
// out by reference.
const std::vector<std::u16string>& CombinedTypeNames(bool tytAyt)
{
    static const std::vector<std::u16string> ygs = {u"MF-1", u"MF-2", u"MF-3", u"MF-4",  u"TM-1",  u"TM-2",
                                                    u"TM-3", u"TS-1", u"TS-2", u"DIL-1", u"DIL-2", u"DIL-3"};
    static const std::vector<std::u16string> tyt = {u"SAY", u"SOZ", u"EA", u"DIL"};
    return tytAyt ? tyt : ygs;
}

// Turns a column number into a place in the combined arrays: 2 gives 12 + 2 = 14 for TYT+AYT but 2
// for YGS/LYS. A number outside the shape gives -1, so the caller must test before indexing.
int CombinedIndexOfType(const CombinedShape& shape, int subType)
{
    if (subType < 0 || subType >= shape.types) return -1;
    return shape.firstIndex + subType;
}

// An evaluation outside the table reads as 0, which exam() takes to mean that nothing was chosen.
int ExamChoiceTable::get(int evaluation) const
{
    return evaluation >= 0 && evaluation < kSize ? ids[static_cast<std::size_t>(evaluation)] : 0;
}

bool ExamChoiceTable::ownAt(int evaluation) const
{
    return evaluation >= 0 && evaluation < kSize && own[static_cast<std::size_t>(evaluation)];
}

// An evaluation outside the table is dropped silently. The id and its own flag are written
// together because exam() needs both to find the exam.
void ExamChoiceTable::set(int evaluation, int examId, bool ownExam)
{
    if (evaluation < 0 || evaluation >= kSize) return;
    ids[static_cast<std::size_t>(evaluation)] = examId;
    own[static_cast<std::size_t>(evaluation)] = ownExam;
}

Exam* ExamChoiceTable::exam(const ListRegistry& lists, int evaluation) const
{
    const int id = get(evaluation);
    if (id == 0) return nullptr;
    // The own flag decides which lookup the id belongs to; the id alone does not identify an exam.
    return ownAt(evaluation) ? FindMyExam(lists, id) : FindExam(lists, id);
}

// Looks only at the places of the given shape, so a row with nothing but YGS/LYS scores has no
// combined score for TYT+AYT.
bool HasCombinedScore(const CombinedShape& shape, const double (&values)[kCombinedScores])
{
    for (int c = 0; c < shape.types; ++c)
        if (values[shape.firstIndex + c] > 0) return true;
    return false;
}

// Keeps pointers into the instance's list rather than copies, so the index must not be used once
// those evals are gone. A null instance gives an empty index.
EvalIndex::EvalIndex(const ExamInstance* instance)
{
    if (instance == nullptr) return;
    map_.reserve(static_cast<std::size_t>(instance->evals.count));
    for (const Eval* e = instance->evals.head; e != nullptr; e = e->next) map_.emplace(e->SID, e);
}

const Eval* EvalIndex::find(int studentId) const { return map_.find(studentId); }

// Points into the registry's students in the same way, and has to be rebuilt when that list
// changes.
StudentIndex::StudentIndex(const ListRegistry& lists)
{
    map_.reserve(static_cast<std::size_t>(lists.Students.count));
    for (const Student* s = lists.Students.head; s != nullptr; s = s->next) map_.emplace(s->SID, s);
}

const Student* StudentIndex::find(int studentId) const { return map_.find(studentId); }

// The figures still belong to the section, so the caller must not keep them longer than the eval.
// Null can mean no eval, no whole-exam section, or a section without combined figures.
const CombinedFigures* CombinedOf(const Eval* eval)
{
    if (eval == nullptr) return nullptr;
    for (const EvalSect* r = eval->sections.head; r != nullptr; r = r->next)
        if (r->SectionID == 0) return r->combined.get();
    return nullptr;
}

FrameModel FillCombinedReportsHdrFrm(bool tytAyt, const ReportHeaderInfo& info, int left, int top, int columnCount)
{
    FrameModel f;
    f.className = Cls(tytAyt, frame_class::kCombinedYGSLYSReportsHdrFrm, frame_class::kCombinedTYTAYTReportsHdrFrm);
    f.w = 1420;
    f.h = 139;
    FrameItem header = Bold("Header", 0, 0, 1420, 29, u"Madde Analizi", 21);
    header.alignTop = true;
    f.add(std::move(header));
    auto caption = [&](std::string name, int x, int y, int w, std::u16string text) {
        f.add(Bold(std::move(name), x, y, w, 20, std::move(text), 13, FrameAlign::Left));
    };
    caption("ExamNameLbl", 5, 65, 44, u"Sınav");
    caption("StaticText2", 5, 89, 81, u"Okul/Şube");
    caption("StaticText3", 1045, 65, 40, u"Tarih");
    caption("StaticText4", 1045, 89, 77, u"Öğretmen");
    caption("StaticText5", 86, 65, 9, u":");
    caption("StaticText6", 86, 89, 9, u":");
    auto value = [&](std::string name, int x, int y, int w, bool ellipsis) {
        FrameItem i = PartItem(std::move(name), ControlType::Label, x, y, w, 16, {}, FrameFont(13));
        i.wordWrap = ellipsis;
        f.add(std::move(i));
    };
    value("ExamName", 95, 65, 898, true);
    value("SchoolClassName", 95, 89, 354, true);
    value("ExamDate", 1091, 65, 192, false);
    value("TeacherName", 1132, 89, 158, true);
    // Runs before the exam, school, date and teacher are written below, so the stored texts cannot
    // replace those values.
    ApplyFrameTexts(f, "ReportsHdrFrm", 0);
    f.fields.ColumnCount = columnCount;
    f.fields.Kind = info.kind;
    // Kind 21 has its own title for both families, 18 only for YGS/LYS and 26 only for TYT+AYT.
    // For another pairing, such as 18 with tytAyt, entry stays -1 and the heading is left as it
    // was.
    int entry = -1;
    if (info.kind == 21) entry = 34;
    if (!tytAyt && info.kind == 18) entry = 30;
    if (tytAyt && info.kind == 26) entry = 46;
    if (entry >= 0) f.item("Header")->caption = GetText("NoForm", "ReportItems", entry);
    f.objectName = NameOf("H_%d_%d", info.kind, info.nameNumber);
    f.item("ExamName")->caption = info.examTitle;
    f.item("SchoolClassName")->caption = info.schoolClass;
    f.item("ExamDate")->caption = info.date;
    f.item("TeacherName")->caption = info.teacher;
    f.x = left;
    f.y = top;
    return f;
}

bool IsCombinedChoiceRow(const std::string& className)
{
    return className == frame_class::kCombinedYGSLYSSelectFrame || className == frame_class::kCombinedTYTAYTSelectFrame;
}

FrameModel FillCombinedSelectFrame(bool tytAyt, const std::u16string& text, const Exam* exam,
                                   const ReportRequest& request, bool boxShown, int row, int left, int top,
                                   const ExamChoiceTable& choices)
{
    FrameModel f;
    f.className = Cls(tytAyt, frame_class::kCombinedYGSLYSSelectFrame, frame_class::kCombinedTYTAYTSelectFrame);
    f.w = 755;
    f.h = 20;
    // The request stays with the row because CombinedDrillDown copies it when the row's name is
    // clicked.
    f.keepRequest(request);
    FrameItem box = PartItem("SelectedBox", ControlType::CheckBox, 8, 4, 17, 17, {}, FrameFont(11));
    box.visible = boxShown;
    f.add(std::move(box));
    FrameItem name =
        PartItem("ReportNameText", ControlType::StaticText, 42, 2, 655, 20, text, FrameFont(13, true, true));
    name.color = colours::kNavy;
    name.link = true;
    f.add(std::move(name));
    f.objectName = NameOf("R_%d", row);
    f.x = left;
    f.y = top;
    if (exam != nullptr) {
        // The request, not the exam, tells whether this row is one of the own exams.
        const bool own = request.MyExamID != 0;
        f.fields.ItemId = exam->EID;
        f.fields.ItemType = exam->Evaluation;
        f.fields.ItemExtra = own ? 1 : 0;
        // Both the id and the own flag must match, since an own exam and another may carry the
        // same number. The test for 0 is needed because an empty place in the table also reads as
        // 0.
        f.item("SelectedBox")->checked =
            choices.get(exam->Evaluation) == exam->EID && choices.ownAt(exam->Evaluation) == own && exam->EID != 0;
    }
    return f;
}

// Returns the positions in page whose boxes the caller has to untick, and records the clicked row
// as the choice for its evaluation. If the clicked box is not ticked, nothing is returned and the
// table keeps what it had.
std::vector<std::size_t> ChoiceRowClicked(const std::vector<const FrameModel*>& page, const FrameModel& row,
                                          ExamChoiceTable& choices)
{
    std::vector<std::size_t> untick;
    const FrameItem* box = row.item("SelectedBox");
    if (box == nullptr || !box->checked) return untick;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const FrameModel* other = page[i];
        // Passes over the row itself, frames of another class, and further rows for the same exam,
        // which may stay ticked along with it.
        if (other == &row || other->className != row.className ||
            (other->fields.ItemId == row.fields.ItemId && other->fields.ItemExtra == row.fields.ItemExtra))
            continue;
        const FrameItem* otherBox = other->item("SelectedBox");
        // Only one exam can be chosen per evaluation: ticking an exam of evaluation 3 unticks
        // another of evaluation 3 but leaves one of evaluation 4 alone.
        if (otherBox != nullptr && otherBox->checked && other->fields.ItemType == row.fields.ItemType)
            untick.push_back(i);
    }
    choices.set(row.fields.ItemType, row.fields.ItemId, row.fields.ItemExtra != 0);
    return untick;
}

FrameModel FillCombinedFooterFrame(bool tytAyt, FrameColor colour, const ReportRequest& request, int left, int top,
                                   int subType, int kind)
{
    const CombinedShape shape = CombinedShapeOf(tytAyt);
    FrameModel f;
    f.className = Cls(tytAyt, frame_class::kCombinedYGSLYSFooterFrame, frame_class::kCombinedTYTAYTFooterFrame);
    f.w = tytAyt ? 713 : 1317;
    f.h = 65;
    f.add(Bold("SelectScoreTypeLbl", tytAyt ? 0 : 6, 2, 200, 20, u"Puan Türü Seçiniz"));
    FrameItem combo = PartItem(tytAyt ? "AYTScoreType" : "LYSScoreType", ControlType::ComboBox, tytAyt ? 207 : 215, 0,
                               98, 22, {}, FrameFont(12, true));
    combo.items = CombinedTypeNames(tytAyt);
    // Must stay the second item added, because the selection is set through items[1] at the end.
    f.add(std::move(combo));
    f.add(Bold("StudentNameText", tytAyt ? 0 : 3, 25, tytAyt ? 300 : 309, 37, u"Okul/Şube İstatistikleri"));
    f.add(Bold("Participants", tytAyt ? 301 : 313, 25, tytAyt ? 80 : 88, 37, u"Katılan Sayısı"));
    // Column 3 starts at 382 + 243 = 625 for TYT+AYT and at 405 + 225 + 1 = 631 for YGS/LYS, where
    // each second step is one pixel wider.
    const int start = tytAyt ? 382 : 405;
    f.add(Bold("ScoreTypeHeaderText", start, 25, tytAyt ? 324 : 909, 18, u"PUAN TÜRLERİ (ORTALAMALAR)"));
    for (int c = 0; c < shape.types; ++c)
        f.add(Bold(TypeItem(tytAyt, c) + "_Text", ColumnX(tytAyt, start, c), 44, tytAyt ? 80 : 75, 18,
                   CombinedTypeNames(tytAyt)[static_cast<std::size_t>(c)]));
    // Kind and the request are what CombinedDrillDown needs to ask for this page again with
    // another score type.
    f.fields.Kind = kind;
    f.keepRequest(request);
    ApplyFrameTexts(f, tytAyt ? "TCombinedTYTAYTFooterFrame" : "TCombinedYGSLYSFooterFrame", 0);
    f.objectName = "CF1";
    f.x = left;
    f.y = top;
    f.background = colour;
    // The prompt beside the box is left out of the row colour.
    for (FrameItem& i : f.items)
        if (i.name != "SelectScoreTypeLbl") i.background = colour;
    // A type outside the list shows no item; the request still keeps it.
    f.items[1].itemIndex = subType >= 0 && subType < shape.types ? subType : -1;
    return f;
}

// One averages row for a class, a school or the whole exam. The name is always set; averages,
// colours and ranks are added as far as the records for them are found, so an early return leaves
// a valid but emptier row.
FrameModel FillCombinedAvrgFrame(PageSerials& serials, bool tytAyt, const ExamInstance* instance, const School* school,
                                 const Class* cls, FrameColor colour, int left, int top, int userType)
{
    const CombinedShape shape = CombinedShapeOf(tytAyt);
    FrameModel f;
    f.className = Cls(tytAyt, frame_class::kCombinedYGSLYSAvrgFrame, frame_class::kCombinedTYTAYTAvrgFrame);
    f.w = tytAyt ? 716 : 1314;
    f.h = tytAyt ? 39 : 37;
    FrameItem name = PartItem("ItemNameTxt", ControlType::Label, tytAyt ? 0 : 3, 1, tytAyt ? 300 : 309, 36, {},
                              FrameFont(11, true), FrameAlign::Centre);
    name.wordWrap = true;
    f.add(std::move(name));
    f.add(Bold("Participants", tytAyt ? 301 : 313, 1, tytAyt ? 80 : 88, 36, {}));
    const int start = tytAyt ? 382 : 403;
    for (int c = 0; c < shape.types; ++c) {
        const int x = ColumnX(tytAyt, start, c);
        f.add(Bold(TypeItem(tytAyt, c) + "_Text", x, 1, tytAyt ? 80 : 75, 18, {}));
        f.add(Bold(TypeItem(tytAyt, c) + "_Order", x, 19, tytAyt ? 80 : 75, 18, {}, 9));
    }
    f.objectName = serials.averagesRow();
    f.x = left;
    f.y = top;
    f.background = colour;
    for (FrameItem& i : f.items) {
        // The rank items of the TYT+AYT row are not given the row colour; those of YGS/LYS are.
        const bool rank = i.name.ends_with("_Order");
        if (!rank || !tytAyt) i.background = colour;
    }
    // A class wins over a school when both are given, and neither means the general row. So a
    // class row may be asked for with its school passed too.
    const int level = cls != nullptr ? 0 : school != nullptr ? 1 : 2;
    f.fields.ItemType = level;
    f.fields.ItemId = cls != nullptr ? cls->CID : 0;
    f.fields.ItemExtra = cls != nullptr ? cls->ScID : school != nullptr ? school->ScID : 0;
    const bool admin = ShowsGeneralResults(userType);
    const EvalGeneral* general = FindEvalGeneral(instance, 1, 0);
    auto text = [&](int c) { return f.item(TypeItem(tytAyt, c) + "_Text"); };
    auto order = [&](int c) { return f.item(TypeItem(tytAyt, c) + "_Order"); };
    // Only averages above 0 are written; the others leave their column blank instead of showing a
    // zero.
    auto averages = [&](const double(&avr)[kCombinedScores]) {
        for (int c = 0; c < shape.types; ++c)
            if (avr[shape.firstIndex + c] > 0) text(c)->caption = FrameNumber(avr[shape.firstIndex + c], 6, 3);
    };
    if (level == 0) {
        f.item("ItemNameTxt")->caption = cls->ClassName.str();
        const EvalClass* own = FindEvalClass(instance, cls->CID, 0);
        // Without a record of its own the class still shows its name, with the figures left blank.
        if (own == nullptr) return f;
        const double(&mine)[kCombinedScores] = AveragesOf(own);
        averages(mine);
        f.item("Participants")->caption = IntText(own->TotalParts);
        const EvalSchool* parent = FindEvalSchool(instance, cls->ScID, 0);
        // The averages and the count are already in place here; what is lost without a parent or
        // general record is the red colour and the ranks.
        if (parent == nullptr || general == nullptr) return f;
        const double(&theirs)[kCombinedScores] = AveragesOf(parent);
        for (int c = 0; c < shape.types; ++c) {
            const int i = shape.firstIndex + c;
            if (BelowParent(mine[i], theirs[i])) text(c)->color = colours::kRed;
            if (mine[i] <= 0 || !own->combined) continue;
            // Admin gets both ranks: 3rd in a school with 12 class parts and 40th of 95 overall
            // reads "3/12-40/95". Others see only the school part, "3 / 12".
            order(c)->caption = admin ? Pair("%d/%d-%d/%d", own->combined->CombSchoolOrder[i], parent->TotalClassParts,
                                             own->combined->CombGeneralOrder[i], general->TotalClassParts)
                                      : Pair("%d / %d", own->combined->CombSchoolOrder[i], parent->TotalClassParts);
        }
    } else if (level == 1) {
        f.item("ItemNameTxt")->caption = SchoolDisplayName(school->Name.view());
        const EvalSchool* own = FindEvalSchool(instance, school->ScID, 0);
        if (own == nullptr) return f;
        const double(&mine)[kCombinedScores] = AveragesOf(own);
        averages(mine);
        f.item("Participants")->caption = IntText(own->TotalParts);
        if (general == nullptr) return f;
        const double(&theirs)[kCombinedScores] = AveragesOf(general);
        for (int c = 0; c < shape.types; ++c) {
            const int i = shape.firstIndex + c;
            if (BelowParent(mine[i], theirs[i])) text(c)->color = colours::kRed;
            if (mine[i] <= 0 || !own->combined) continue;
            // A school is ranked only against the other schools overall, so a user who may not see
            // general results gets a dash instead.
            order(c)->caption =
                admin ? Pair("%d / %d", own->combined->CombGeneralOrder[i], general->TotalSchoolParts) : u"-";
        }
    } else {
        f.item("ItemNameTxt")->caption = GetText("NoForm", "MiscItems", 26);
        if (general == nullptr) return f;
        const double(&all)[kCombinedScores] = AveragesOf(general);
        // The general row has no wider group to compare with, so it gets neither red colour nor a
        // rank.
        for (int c = 0; c < shape.types; ++c)
            if (all[shape.firstIndex + c] > 0) {
                text(c)->caption = FrameNumber(all[shape.firstIndex + c], 6, 3);
                order(c)->caption.clear();
            }
        f.item("Participants")->caption = IntText(general->TotalParts);
    }
    return f;
}

FrameModel FillCombinedHeaderFrame(bool tytAyt, FrameColor colour, const ReportRequest& request, int left, int top,
                                   int kind)
{
    const CombinedShape shape = CombinedShapeOf(tytAyt);
    FrameModel f;
    f.className = Cls(tytAyt, frame_class::kCombinedYGSLYSHeaderFrame, frame_class::kCombinedTYTAYTHeaderFrame);
    f.w = tytAyt ? 833 : 1406;
    f.h = tytAyt ? 43 : 45;
    f.add(Bold("SchoolNameText", tytAyt ? 0 : 3, 3, tytAyt ? 220 : 225, 35, u"Okul"));
    f.add(Bold("ClassNameText", tytAyt ? 221 : 229, 3, tytAyt ? 40 : 41, 35, u"Şube"));
    // Has to come right after the class label is added, as items.back() stands for it. The colour
    // loop at the end skips this label, so the info colour survives there.
    if (!tytAyt) f.items.back().background = colours::kInfoBk;
    f.add(Bold("StNoText", tytAyt ? 262 : 272, tytAyt ? 3 : 2, tytAyt ? 40 : 35, 37, u"No"));
    f.add(Bold("StudentNameText", tytAyt ? 303 : 310, 2, tytAyt ? 200 : 180, 37, u"Adı ve Soyadı"));
    // Chosen to stand over the scores grid of FillCombinedRowFrame, which begins at 504 for
    // TYT+AYT and 492 for YGS/LYS; move the two together.
    const int start = tytAyt ? 504 : 491;
    f.add(Bold("ScoreTypeHeaderText", start, 2, tytAyt ? 323 : 909, 18, u"PUAN TÜRLERİ"));
    for (int c = 0; c < shape.types; ++c)
        f.add(Bold(TypeItem(tytAyt, c) + "_Text", ColumnX(tytAyt, start, c), 21, tytAyt ? 80 : 75, 18,
                   CombinedTypeNames(tytAyt)[static_cast<std::size_t>(c)]));
    ApplyFrameTexts(f, tytAyt ? "TCombinedTYTAYTHeaderFrame" : "TCombinedYGSLYSHeaderFrame", 0);
    f.keepRequest(request);
    f.fields.Kind = kind;
    f.objectName = "CoorS1";
    f.x = left;
    f.y = top;
    f.background = colour;
    for (FrameItem& i : f.items)
        if (i.name != "SchoolNameText" && i.name != "ClassNameText") i.background = colour;
    return f;
}

// Fills in names, links and ids first, and the scores only if the student has a whole-exam
// section. The parts that can be clicked are told apart in CombinedDrillDown by item name, so
// those names must match there.
FrameModel FillCombinedRowFrame(bool tytAyt, const ListRegistry& lists, const Student& student, const Eval* eval,
                                FrameColor colour, const ReportRequest& request, int left, int top, int userType,
                                const RecordIndex* index)
{
    const CombinedShape shape = CombinedShapeOf(tytAyt);
    FrameModel f;
    f.className = Cls(tytAyt, frame_class::kCombinedYGSLYSFrame, frame_class::kCombinedTYTAYTFrame);
    f.w = tytAyt ? 831 : 1412;
    f.h = 40;
    f.keepRequest(request);
    auto link = [&](std::string name, ControlType type, int x, int y, int w, int h, FrameAlign align, bool italic) {
        FrameItem i = PartItem(std::move(name), type, x, y, w, h, {}, FrameFont(11, true, italic), align);
        i.color = colours::kNavy;
        i.link = true;
        i.wordWrap = type == ControlType::Label;
        f.add(std::move(i));
    };
    link("SchoolNameText", ControlType::Label, 0, 2, tytAyt ? 220 : 225, 34, FrameAlign::Left, true);
    link("ClassNameText", ControlType::StaticText, tytAyt ? 221 : 229, 1, tytAyt ? 40 : 41, 35, FrameAlign::Centre,
         true);
    // The number ends a few pixels before the name, as in the other lists.
    link("StNoText", ControlType::StaticText, tytAyt ? 262 : 272, 2, tytAyt ? 37 : 34, 34, FrameAlign::Right, false);
    link("StudentNameText", ControlType::Label, tytAyt ? 303 : 310, 1, tytAyt ? 200 : 180, 35, FrameAlign::Left, true);
    GridModel g;
    g.name = "ScoresGrid";
    g.x = tytAyt ? 504 : 492;
    g.y = 1;
    g.w = tytAyt ? 323 : 912;
    g.h = 35;
    g.font = FrameFont(11, true);
    // The twelve YGS/LYS columns stand without lines; the TYT/AYT ones have them.
    g.cellLines = tytAyt;
    // Row 0 holds the score of each type and row 1 the ranks that belong to it.
    g.resize(shape.types, 2, tytAyt ? 80 : 76, 17);
    g.colAlign.assign(static_cast<std::size_t>(shape.types), FrameAlign::Centre);
    f.grids.push_back(std::move(g));
    f.objectName = NameOf("C%d", student.SID);
    f.x = left;
    f.y = top;
    f.fields.StudentId = student.SID;
    // The ids kept here later become the class and school of a drill-down. When the class is not
    // found, neither its id nor its caption is set.
    if (const Class* c = ClassIn(index, lists, student.CID)) {
        f.fields.ItemId = c->CID;
        f.item("ClassNameText")->caption = c->ClassName.str();
    }
    f.fields.ItemExtra = student.ScID;
    if (const School* s = SchoolIn(index, lists, student.ScID))
        f.item("SchoolNameText")->caption = SchoolDisplayName(s->Name.view());
    f.item("StNoText")->caption = IntText(student.ZembrikID);
    f.item("StudentNameText")->caption = StudentDisplayName(student);
    // Searched here rather than through CombinedOf, whose null would not tell a student without a
    // section from one whose section has no combined figures.
    const EvalSect* whole = nullptr;
    for (const EvalSect* r = eval != nullptr ? eval->sections.head : nullptr; r != nullptr; r = r->next)
        if (r->SectionID == 0) {
            whole = r;
            break;
        }
    // A student without that section keeps an uncoloured row with an empty grid; one who has it
    // but no score gets the row colour and dashes.
    if (whole == nullptr) return f;
    f.background = colour;
    for (FrameItem& i : f.items) i.background = colour;
    GridModel& grid = f.grids.front();
    grid.setRowColor(0, colours::kNavy);
    grid.setRowColor(1, colours::kNavy);
    const bool admin = ShowsGeneralResults(userType);
    const CombinedFigures* c = whole->combined.get();
    for (int col = 0; col < shape.types; ++col) {
        const int i = shape.firstIndex + col;
        FrameCell& ranks = grid.cell(col, 1);
        ranks.hasFont = true;
        ranks.font = FrameFont(7, true);
        if (c != nullptr && c->CombScore[i] > 0) {
            grid.cell(col, 0).text = FixedNumber(c->CombScore[i], 6, 3, true);
            // Class, school and general rank in that order, so 4th, 21st and 310th reads
            // "4-21-310". Without general results the last number is left off.
            ranks.text = admin ? Pair("%d-%d-%d", c->CombClassOrder[i], c->CombSchoolOrder[i], c->CombGeneralOrder[i])
                               : Pair("%d-%d", c->CombClassOrder[i], c->CombSchoolOrder[i]);
        } else {
            grid.cell(col, 0).text.assign(1, u'-');
            ranks.text.assign(1, u'-');
        }
    }
    return f;
}

// Returns false for a click that leads nowhere, and in that case out has not been touched. On
// true, out starts as a copy from the frame's request and the case then sets what differs.
bool CombinedDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& out)
{
    const ReportRequest& r = frame.request;
    const std::string& cls = frame.className;
    if (cls == frame_class::kCombinedYGSLYSFooterFrame || cls == frame_class::kCombinedTYTAYTFooterFrame) {
        const FrameItem* combo = frame.item(item);
        // An index below 0 means that no score type is selected, so there is no page to ask for.
        if (combo == nullptr || combo->type != ControlType::ComboBox || combo->itemIndex < 0) return false;
        CopyForDrillDown(r, out);
        out.Kind = static_cast<std::int8_t>(frame.fields.Kind);
        out.ScoreType = r.ScoreType;
        out.OrderOption = 0;
        // This is the column number counted from 0, not a place in the combined arrays;
        // CombinedIndexOfType makes that step.
        out.CombinedScoreType = combo->itemIndex;
        return true;
    }
    if (cls == frame_class::kCombinedYGSLYSFrame || cls == frame_class::kCombinedTYTAYTFrame) {
        if (item == "StudentNameText" || item == "StNoText") {
            CopyForDrillDown(r, out);
            out.Kind = 20;
            out.ScoreType = r.ScoreType;
            out.CombinedScoreType = r.CombinedScoreType;
            return true;
        }
        if (item == "ClassNameText" || item == "SchoolNameText") {
            CopyForDrillDown(r, out);
            // Both links pass on the class and the school stored by FillCombinedRowFrame; only the
            // kind tells which of the two was clicked.
            out.Kind = item == "ClassNameText" ? 4 : 11;
            out.ClassSel = frame.fields.ItemId;
            out.SchoolSel = frame.fields.ItemExtra;
            return true;
        }
        return false;
    }
    // The row's own request already says what to open, so a plain copy is enough.
    if (IsCombinedChoiceRow(cls) && item == "ReportNameText") {
        CopyForDrillDown(r, out);
        return true;
    }
    return false;
}

} // namespace zembrik
