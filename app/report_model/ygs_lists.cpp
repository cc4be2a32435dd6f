/*
 * Builds the score list pages of the YGS format: a report header, a heading with the score type
 * choice, averages rows for schools and classes, a heading and a row per pupil, and result trees
 * below. The Fill functions each make one frame at a given top, and the page builder stacks them
 * by passing on the bottom of the last. Rows and headings take their test and subsection places
 * from the shared kYgsColumns table, so a value and its heading are matched by section and
 * subsection ids. Ranking the groups and grouping the pupils happens once per build, and the pages
 * of one request share the result.
 */
#include "report_model/ygs_lists.h"

#include "report_model/build_steps.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"
#include "report_model/report_frames.h"
#include "report_model/score_lists.h"

#include "model/exam_lookups.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace zembrik {

namespace {

// The x of each test, subsection and whole-exam place in the averages rows
// and their heading, and in the students' heading, from the first test on.
constexpr int kPlaceXs[] = {754, 855, 956, 1057, 1158, 1259, 1360, 1461, 1562, 1663, 1764, 1865, 1966, 2067};
// In a pupil's row the grid starts at 465 and its six score columns take 450, so the first test
// column begins at 915; these headings are set to stand over such columns.
constexpr int kHeaderXs[] = {918, 1019, 1120, 1221, 1322, 1428, 1524, 1626, 1727, 1828, 1929, 2030, 2131, 2232};
// A column added to the table without an x in both arrays stops the build here, where Places()
// would otherwise read past their ends.
static_assert(std::size(kPlaceXs) == kYgsColumnCount - kYgsFirstTestColumn);
static_assert(std::size(kHeaderXs) == kYgsColumnCount - kYgsFirstTestColumn);
constexpr int kTypeXs[] = {298, 374, 450, 526, 602, 678};
constexpr int kHeaderTypeXs[] = {457, 538, 614, 690, 766, 837};

// The test, subsection and whole-exam places.
struct Place {
    // Refers into the kYgsColumns table and holds no copy. The reference member also means a Place
    // can't be assigned to.
    const YgsColumn& column;
    int placeX, headerX;
};
// Pairs the columns from the first test on with their two x values. The arrays begin at that
// column, hence the index is shifted down by kYgsFirstTestColumn.
std::vector<Place> Places()
{
    std::vector<Place> out;
    for (int c = kYgsFirstTestColumn; c < kYgsColumnCount; ++c)
        out.push_back({kYgsColumns[c], kPlaceXs[c - kYgsFirstTestColumn], kHeaderXs[c - kYgsFirstTestColumn]});
    return out;
}

std::u16string Int(int v) { return Utf8ToUtf16(std::to_string(v)); }

// All four numbers are passed whatever the format uses; printf ignores the surplus, so a format
// may hold up to four %d but no other conversion. Four full-length ints and their separators fit
// the buffer.
std::u16string Printf(const char* format, int a, int b, int c = 0, int d = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return Utf8ToUtf16(text);
}

// Common ground of the items in these frames: centred static text in one font. Callers change what
// differs, either before adding the item or afterwards by its name.
FrameItem Text(std::string name, int x, int y, int w, int h, std::u16string caption, int pixels = 11)
{
    FrameItem i;
    i.name = std::move(name);
    i.type = ControlType::StaticText;
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = h;
    i.caption = std::move(caption);
    i.font = FrameFont(pixels, true);
    i.align = FrameAlign::Centre;
    return i;
}

std::string Numbered(const char* format, int n)
{
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The subsection places' captions: "Name [n]" or the name alone; a place
// the exam has no subsection for stays empty, as its column does.
void SubsectionCaptions(FrameModel& f, const Exam* exam, bool withCount)
{
    // Test and whole-exam places have subsection 0 and keep the captions they already have. The
    // section must be found first, since the subsection id is looked up inside it.
    for (const Place& p : Places()) {
        if (p.column.subsect == 0) continue;
        FrameItem* item = f.item(std::string(p.column.stem) + "_Text");
        if (item == nullptr) continue;
        const Section* s = FindSectionById(exam, p.column.section);
        const SubSect* sub = s != nullptr ? FindSubSect(s, p.column.subsect) : nullptr;
        if (sub == nullptr)
            item->caption.clear();
        else
            item->caption = withCount ? sub->Name.str() + u" [" + Int(sub->NumQS) + u"]" : sub->Name.str();
    }
}

// Right, wrong and blank counts in one cell, such as "30-8-2".
std::u16string Rwb(int r, int w, int b) { return Printf("%d-%d-%d", r, w, b); }

std::u16string Percentages(double r, double w, double b)
{
    return FixedNumber(r, 3, 1) + u"-" + FixedNumber(w, 3, 1) + u"-" + FixedNumber(b, 3, 1);
}

// One shape for the class, school and overall records, so an averages row is filled by the same
// code at any level. It is a short-lived view: `subsects` points into the record, which must
// outlive it.
struct Group {
    double avr[kScoreTypes] = {};
    double avrNet = 0, right = 0, wrong = 0, blank = 0;
    int parts = 0;
    // Null means that no record was found, and callers test this rather than the numbers, which
    // are then all 0. A record without subsections gives an empty list, not null.
    const ChildList<EvalSubSectSum>* subsects = nullptr;
    int unscored = 0;
};

// Works for the three record types because they name these fields alike. The copy runs over the
// record's own array, which must not be longer than kScoreTypes.
template <class R>
Group GroupOf(const R* r)
{
    Group g;
    if (r == nullptr) return g;
    std::copy(std::begin(r->AvrTypeScores), std::end(r->AvrTypeScores), g.avr);
    g.avrNet = r->AvrNet;
    g.right = r->AvrCorrectPct;
    g.wrong = r->AvrWrongPct;
    g.blank = r->AvrEmptyPct;
    g.parts = r->TotalParts;
    g.unscored = r->UnscoredParts;
    g.subsects = &r->subsects;
    return g;
}

const EvalSubSectSum* FindCell(const ChildList<EvalSubSectSum>& cells, int id)
{
    for (const EvalSubSectSum* c = cells.head; c != nullptr; c = c->next)
        if (c->ID == id) return c;
    return nullptr;
}

// A type outside the range counts as 0 for all groups, so ranking by it leaves them in record
// order and doesn't read outside the array.
double TypeScore(const double (&v)[kScoreTypes], int type) { return type >= 0 && type < kScoreTypes ? v[type] : 0; }

} // namespace

// A group with no participants gets no averages row; RankYgsGroups applies this to schools and
// classes alike.
bool YgsListsGroup(const EvalSchool& r) { return r.TotalParts > 0; }
bool YgsListsGroup(const EvalClass& r) { return r.TotalParts > 0; }

// Subsection 0 asks for the test itself, and section 0 with subsection 0 for the whole exam. A
// negative section is refused before the search, so it can't match a table column; -1 tells the
// caller that the list has no place for the value.
int YgsColumnOf(int section, int subsect)
{
    if (section < 0) return -1;
    for (int c = kYgsFirstTestColumn; c < kYgsColumnCount; ++c)
        if (kYgsColumns[c].section == section && kYgsColumns[c].subsect == subsect) return c;
    return -1;
}

std::vector<int> YgsShownColumns(bool allTwenty)
{
    std::vector<int> shown;
    // The result holds indices into kYgsColumns in table order. YgsColumnStems goes through the
    // same list, so the two stay in step position by position.
    for (int c = 0; c < kYgsColumnCount; ++c)
        if (allTwenty || kYgsColumns[c].subsect == 0) shown.push_back(c);
    return shown;
}

std::vector<std::string> YgsColumnStems(bool allTwenty)
{
    std::vector<std::string> stems;
    for (int c : YgsShownColumns(allTwenty)) stems.push_back(kYgsColumns[c].stem);
    return stems;
}

// Heading of the averages rows, with the score type choice. Items are first made with built-in
// texts, then ApplyFrameTexts runs, and the subsection names come last because they depend on the
// exam.
FrameModel FillYGSFooterFrame(int kind, int scoreType, int top, int left, const ReportRequest& request,
                              FrameColor colour, const Class* cls, const School* school, const Exam* exam)
{
    FrameModel f;
    f.className = frame_class::kYGSFooterFrame;
    f.w = 2182;
    f.h = 66;
    f.add(Text("SelectScoreTypeLbl", 6, 4, 187, 20, u"Puan Türü Seçiniz"));
    FrameItem combo = Text("YGSScoreType", 199, 2, 98, 22, u"", 12);
    combo.type = ControlType::ComboBox;
    combo.align = FrameAlign::Left;
    // The entries are in score type order from index 0, so the chosen index serves directly as
    // ScoreType: "YGS-3" is type 2.
    for (int k = 1; k <= 6; ++k) combo.items.push_back(u"YGS-" + Int(k));
    f.add(std::move(combo));
    f.add(Text("StudentNameText", 6, 25, 210, 37, u"Okul/Şube İstatistikleri"));
    f.add(Text("Participants", 217, 26, 80, 36, u"Katılan Sayısı"));
    f.add(Text("ScoreTypeHeaderText", 298, 5, 455, 19, u"PUAN TÜRLERİ (ORTALAMALAR)"));
    f.add(Text("ScoreTypeExp", 298, 25, 455, 19, u"Okul Sıra / Toplam - Genel Sıra / Toplam"));
    for (int k = 0; k < 6; ++k) f.add(Text(Numbered("YGS_%d_Text", k + 1), kTypeXs[k], 44, 75, 18, u"MF-1"));
    f.add(Text("BasicLessonsText", 754, 5, 1415, 19, u"ANA DERS LİSTESİ (NET)"));
    f.add(Text("BasicLessonsExp", 754, 25, 1415, 19, u"Doğru-Yanlış-Boş)"));
    for (const Place& p : Places())
        f.add(Text(std::string(p.column.stem) + "_Text", p.placeX, 44, 100, 18, u"", p.column.section == 0 ? 12 : 8));
    f.fields.Kind = kind;
    f.keepRequest(request);
    ApplyFrameTexts(f, "TYGSFooterFrame", 0);
    // The frame is named after the narrowest group given: the class, else the school, else 1 for
    // the whole exam.
    const int id = cls != nullptr && school != nullptr ? cls->CID
                   : school != nullptr                 ? school->ScID
                   : cls != nullptr                    ? cls->CID
                                                       : 1;
    f.objectName = Numbered("CF%d", id);
    f.x = left;
    f.y = top;
    f.background = colour;
    // The choice, its label and the explaining lines keep their own background; the other items
    // take the row's colour.
    for (FrameItem& i : f.items)
        if (i.name != "SelectScoreTypeLbl" && i.name != "YGSScoreType" && i.name != "BasicLessonsText" &&
            i.name != "ScoreTypeExp" && i.name != "BasicLessonsExp")
            i.background = colour;
    // Keeps the selection on one of the six entries: -1 selects the first, 9 the last.
    f.item("YGSScoreType")->itemIndex = std::clamp(scoreType, 0, 5);
    SubsectionCaptions(f, exam, true);
    return f;
}

// Heading of the pupils' rows. It follows the same steps as the averages heading, but uses the
// second set of x values, as a pupil's row begins with more name columns, and leaves out the
// question counts.
FrameModel FillYGSHeaderFrame(int kind, int top, int left, const ReportRequest& request, FrameColor colour,
                              const Class* cls, const School* school, const Exam* exam)
{
    FrameModel f;
    f.className = frame_class::kYGSHeaderFrame;
    f.w = 2336;
    f.h = 62;
    f.add(Text("SchoolNameText", 3, 3, 200, 55, u"Okul"));
    f.item("SchoolNameText")->align = FrameAlign::Left;
    f.add(Text("ClassNameText", 204, 3, 40, 55, u"Şube"));
    f.add(Text("StNoText", 245, 2, 35, 56, u"1234"));
    f.add(Text("StudentNameText", 281, 2, 180, 56, u"Adı ve Soyadı"));
    f.item("StudentNameText")->align = FrameAlign::Left;
    f.add(Text("ScoreTypeHeaderText", 462, 0, 455, 18, u"ScoreTypeHeaderText"));
    f.add(Text("ScoreTypeExp", 462, 20, 455, 18, u"ScoreTypeHeaderText"));
    for (int k = 0; k < 6; ++k)
        f.add(Text(Numbered("YGS_%d_Text", k + 1), kHeaderTypeXs[k], k == 5 ? 42 : 41, 75, 18, u"MF-1", 12));
    f.add(Text("BasicLessonsText", 922, -4, 1411, 18, u"ScoreTypeHeaderText", 12));
    f.add(Text("BasicLessonsExp", 918, 20, 1411, 18, u"ScoreTypeHeaderText", 12));
    for (const Place& p : Places())
        f.add(Text(std::string(p.column.stem) + "_Text", p.headerX, 41, 100, 18, u"MF-1", 8));
    ApplyFrameTexts(f, "TYGSHeaderFrame", 0);
    f.keepRequest(request);
    f.fields.Kind = kind;
    f.objectName = Numbered("YGSReportS%d", cls != nullptr && school != nullptr ? cls->CID
                                            : school != nullptr                 ? school->ScID
                                                                                : 1);
    f.x = left;
    f.y = top;
    f.background = colour;
    for (FrameItem& i : f.items)
        if (i.name != "SchoolNameText" && i.name != "ClassNameText" && i.name != "BasicLessonsText" &&
            i.name != "BasicLessonsExp" && i.name != "ScoreTypeExp")
            i.background = colour;
    SubsectionCaptions(f, exam, false);
    return f;
}

// One pupil's row: four linked name items and a grid with a column per list place and two lines,
// value above and detail below. Without a whole-exam record only the names are filled, and the row
// keeps its default background.
FrameModel FillYGSFrame(PageSerials& serials, const ListRegistry& lists, int top, int left,
                        const ReportRequest& request, FrameColor colour, const Eval* eval, const Student* student,
                        const Exam* exam, int userType, const RecordIndex* index)
{
    FrameModel f;
    f.className = frame_class::kYGSFrame;
    f.w = 2315;
    f.h = 36;
    auto link = [](std::string name, ControlType type, int x, int y, int w, int h, FrameAlign align) {
        FrameItem i = Text(std::move(name), x, y, w, h, u"");
        i.type = type;
        // The class name is recognised by its x of 204 to get the same font setting as the labels,
        // so moving that item means changing this test as well.
        i.font = FrameFont(11, true, type == ControlType::Label || x == 204);
        i.color = colours::kNavy;
        i.align = align;
        i.link = true;
        i.wordWrap = type == ControlType::Label;
        return i;
    };
    f.add(link("SchoolNameText", ControlType::Label, 3, 2, 200, 34, FrameAlign::Left));
    f.add(link("ClassNameText", ControlType::StaticText, 204, 1, 40, 35, FrameAlign::Centre));
    f.item("ClassNameText")->background = colours::kInfoBk;
    // The number ends a few pixels before the name, as in the other lists.
    f.add(link("StNoText", ControlType::StaticText, 245, 2, 31, 34, FrameAlign::Right));
    f.item("StNoText")->font.italic = false;
    f.add(link("StudentNameText", ControlType::Label, 279, 2, 180, 35, FrameAlign::Left));
    GridModel g;
    g.name = "ScoresGrid";
    g.x = 465;
    g.y = 0;
    g.w = 1850;
    g.h = 34;
    g.font = FrameFont(PointsToPixels(6), true);
    // Two rows of 17 make the height of 34, and six columns of 75 with fourteen of 100 make the
    // width of 1850.
    g.resize(kYgsColumnCount, 2, 100, 17);
    for (int c = 0; c < 6; ++c) g.colWidths[static_cast<std::size_t>(c)] = 75;
    g.colAlign.assign(kYgsColumnCount, FrameAlign::Centre);
    f.grids.push_back(std::move(g));
    f.keepRequest(request);
    f.objectName = serials.studentRow();
    f.x = left;
    f.y = top;
    f.fields.StudentId = student->SID;
    // A class or school that isn't found leaves its caption empty and the row is still made.
    if (const Class* cls = ClassIn(index, lists, student->CID)) {
        f.fields.ItemId = cls->CID;
        f.item("ClassNameText")->caption = cls->ClassName.str();
    }
    f.fields.ItemExtra = student->ScID;
    if (const School* school = SchoolIn(index, lists, student->ScID))
        f.item("SchoolNameText")->caption = SchoolDisplayName(school->Name.view());
    // The number shown is ZembrikID, while the row's StudentId field keeps SID, the key by which
    // records are found.
    f.item("StNoText")->caption = Int(student->ZembrikID);
    f.item("StudentNameText")->caption = StudentDisplayName(*student);
    const EvalSect* whole = nullptr;
    // Stops at the first record with section 0, which stands for the whole exam.
    for (const EvalSect* r = eval != nullptr ? eval->sections.head : nullptr; r != nullptr && whole == nullptr;
         r = r->next)
        if (r->SectionID == 0) whole = r;
    if (whole == nullptr) return f;
    f.background = colour;
    for (const char* name : {"SchoolNameText", "ClassNameText", "StNoText", "StudentNameText"})
        f.item(name)->background = colour;
    GridModel& grid = f.grids.front();
    const bool admin = ShowsGeneralResults(userType);
    // Score type k is grid column k, with the score above and its orders below, class-school or,
    // for the overall user, class-school-general, such as "3-12-150". A computed score of 0 shows
    // a dash, and orders appear only for a score above 0.
    for (int k = 0; k < kScoreTypes; ++k) {
        const double score = whole->Score[k];
        // A score not earned is said in the words every list uses.
        grid.cell(k, 0).text = score > 0 || !ScoreComputed(*exam, score) ? ListScoreText(*exam, score) : u"-";
        if (score > 0)
            grid.cell(k, 1).text = admin ? Printf("%d-%d-%d", whole->ClassTypeOrders[k], whole->SchoolTypeOrders[k],
                                                  whole->GeneralTypeOrders[k])
                                         : Printf("%d-%d", whole->ClassTypeOrders[k], whole->SchoolTypeOrders[k]);
        else
            grid.cell(k, 1).text = u"-";
    }
    // Every test and subsection in its own place; one the list has no place
    // for is left out, a place the exam does not fill stays empty.
    auto put = [&](int col, std::u16string top, std::u16string bottom) {
        // A column of -1 is dropped here, so callers can pass on what YgsColumnOf returns without
        // testing it.
        if (col < 0) return;
        grid.cell(col, 0).text = std::move(top);
        grid.cell(col, 1).text = std::move(bottom);
    };
    // `eval` needs no check here: a whole-exam record was found, so it isn't null.
    for (const EvalSect* r = eval->sections.head; r != nullptr; r = r->next) {
        if (r->SectionID == 0) continue;
        const int col = YgsColumnOf(r->SectionID, 0);
        // A test without a place takes its subsections with it, as they are reached only through
        // this record.
        if (col < 0) continue;
        put(col, FixedNumber(r->Net, 5, 2), Rwb(EvalSectRight(*r), EvalSectWrong(*r), EvalSectBlank(*r)));
        const Section* section = FindSectionById(exam, r->SectionID);
        for (const EvalSubSect* cell = r->subsects.head; cell != nullptr; cell = cell->next) {
            // A count for a subsection the exam doesn't define is skipped, in keeping with the
            // heading, whose caption is empty for such a place.
            if (section == nullptr || FindSubSect(section, cell->ID) == nullptr) continue;
            // The net, as the tests beside it and the averages above it show.
            put(YgsColumnOf(r->SectionID, cell->ID), FixedNumber(EvalSubSectNet(*cell, exam->NumWPT), 5, 2),
                Rwb(cell->NCorr, cell->NWrong, cell->NEmpty));
        }
    }
    // The whole exam has its own column in the table, found as section 0 with subsection 0.
    put(YgsColumnOf(0, 0), FixedNumber(whole->Net, 5, 2),
        Rwb(EvalSectRight(*whole), EvalSectWrong(*whole), EvalSectBlank(*whole)));
    return f;
}

// One averages row, for a class, a school or, with neither given, everyone. The level picks the
// records once, and the rest reads them through Group. Without a whole-exam record the row shows
// only its name.
FrameModel FillYGSAvrgFrame(PageSerials& serials, int top, int left, const ReportRequest& request, FrameColor colour,
                            const Class* cls, const School* school, const ExamInstance* instance, const Exam* exam,
                            int userType, const RecordIndex* index)
{
    FrameModel f;
    f.className = frame_class::kYGSAvrgFrame;
    f.w = 2176;
    f.h = 41;
    FrameItem name = Text("ItemNameTxt", 6, 0, 210, 38, u"");
    name.type = ControlType::Label;
    name.font = FrameFont(11, true, true);
    name.color = colours::kNavy;
    name.wordWrap = true;
    name.link = true;
    f.add(std::move(name));
    f.add(Text("Participants", 217, 0, 80, 38, u""));
    for (int k = 0; k < 6; ++k) {
        f.add(Text(Numbered("YGS_%d_Text", k + 1), kTypeXs[k], 0, 75, 18, u""));
        f.add(Text(Numbered("YGS_%d_Order", k + 1), kTypeXs[k], 20, 75, 18, u"", 9));
    }
    for (const Place& p : Places()) {
        f.add(Text(std::string(p.column.stem) + "_Text", p.placeX, 0, 100, 18, u""));
        f.add(Text(std::string(p.column.stem) + "_Order", p.placeX, 20, 100, 18, u"", 9));
    }
    f.keepRequest(request);
    f.objectName = serials.averagesRow();
    f.x = left;
    f.y = top;
    f.background = colour;
    for (FrameItem& i : f.items) i.background = colour;
    // A class decides the level even when a school is given too. Class rows can therefore be asked
    // for without a school, as the page builder does; the school is then found through the class.
    const int level = cls != nullptr ? 0 : school != nullptr ? 1 : 2;
    f.fields.ItemType = level;
    f.fields.ItemId = cls != nullptr ? cls->CID : 0;
    f.fields.ItemExtra = cls == nullptr && school != nullptr ? school->ScID : 0;
    auto record = [&](int section) -> Group {
        if (level == 0) return GroupOf(EvalClassOf(index, instance, cls->CID, section));
        if (level == 1) return GroupOf(EvalSchoolOf(index, instance, school->ScID, section));
        return GroupOf(EvalGeneralOf(index, instance, 1, section));
    };
    FrameItem& caption = *f.item("ItemNameTxt");
    caption.caption = level == 0   ? cls->ClassName.str()
                      : level == 1 ? SchoolDisplayName(school->Name.view())
                                   : GetText("NoForm", "MiscItems", 26);
    const Group whole = record(0);
    // Also guards the code below, where `own` is used without a check because the group's
    // whole-exam record has been found here.
    if (whole.subsects == nullptr) return f;
    const bool admin = ShowsGeneralResults(userType);
    // A group whose pupils have no score of a type says so.
    for (int k = 0; k < kScoreTypes; ++k)
        if (whole.avr[k] > 0 || !ScoreComputed(*exam, whole.avr[k]))
            f.item(Numbered("YGS_%d_Text", k + 1))->caption =
                WholeScoreText(*exam, whole.avr[k], FixedNumber(whole.avr[k], 6, 3));
    const EvalGeneral* general = FindEvalGeneral(instance, 1, 0);
    // Red marks an average below that of the level above. An average of 0 or less isn't compared,
    // so a group without a score isn't marked.
    auto mark = [&](int k, double parent, double own) {
        if (own > 0 && BelowParent(own, parent)) f.item(Numbered("YGS_%d_Text", k + 1))->color = colours::kRed;
    };
    if (level == 0) {
        const EvalClass* own = FindEvalClass(instance, cls->CID, 0);
        const EvalSchool* parent = FindEvalSchool(instance, cls->ScID, 0);
        // Marks and orders of a class need both the school's and the overall record; if either is
        // missing, the row shows its averages alone.
        if (parent != nullptr && general != nullptr)
            for (int k = 0; k < kScoreTypes; ++k) {
                mark(k, parent->AvrTypeScores[k], own->AvrTypeScores[k]);
                if (own->AvrTypeScores[k] <= 0) continue;
                // Place within the school, then for the overall user among all classes, each over
                // its total: "2/5-14/60" is second of 5 and fourteenth of 60.
                f.item(Numbered("YGS_%d_Order", k + 1))->caption =
                    admin ? Printf("%d/%d-%d/%d", own->SchoolTypeOrders[k], parent->TotalClassParts,
                                   own->GeneralTypeOrders[k], general->TotalClassParts)
                          : Printf("%d / %d", own->SchoolTypeOrders[k], parent->TotalClassParts);
            }
    } else if (level == 1) {
        const EvalSchool* own = FindEvalSchool(instance, school->ScID, 0);
        // A school is compared with everyone. Its place among the schools is shown to the overall
        // user only; others see a dash. The overall row has no level above it and so gets neither
        // marks nor orders.
        if (general != nullptr)
            for (int k = 0; k < kScoreTypes; ++k) {
                mark(k, general->AvrTypeScores[k], own->AvrTypeScores[k]);
                if (own->AvrTypeScores[k] <= 0) continue;
                f.item(Numbered("YGS_%d_Order", k + 1))->caption =
                    admin ? Printf("%d / %d", own->GeneralTypeOrders[k], general->TotalSchoolParts) : u"-";
            }
    }
    for (const Place& p : Places()) {
        const int sectionId = p.column.section, subsectId = p.column.subsect;
        // The whole-exam place is filled after the loop, from the record already read.
        if (sectionId == 0) continue;
        FrameItem& value = *f.item(std::string(p.column.stem) + "_Text");
        FrameItem& order = *f.item(std::string(p.column.stem) + "_Order");
        const Group test = record(sectionId);
        if (test.subsects == nullptr) continue;
        if (subsectId == 0) {
            value.caption = FixedNumber(test.avrNet, 5, 2);
            order.caption = Percentages(test.right, test.wrong, test.blank);
            continue;
        }
        const EvalSubSectSum* cell = FindCell(*test.subsects, subsectId);
        const Section* section = FindSectionById(exam, sectionId);
        const SubSect* sub = section != nullptr ? FindSubSect(section, subsectId) : nullptr;
        // Both the group's counts and the exam's own subsection are needed, the latter for its
        // number of questions; without either the place stays empty.
        if (cell == nullptr || sub == nullptr) continue;
        const int n = cell->NCorr + cell->NWrong + cell->NEmpty;
        // Nothing counted: no net or shares to show.
        if (n == 0) {
            value.caption = u"-";
            order.caption = u"-";
            continue;
        }
        // The group's net per pupil: its success over every answer, on the
        // subsection's questions, as each pupil's row shows his own net.
        value.caption = FixedNumber(sub->NumQS * EvalSubSectSumSuccessRatio(*cell, exam->NumWPT), 5, 2);
        // Shares are taken of all counted answers: 30 right, 10 wrong and 10 blank give 60, 20 and
        // 20 percent. The net above scales the success ratio by the questions, so a ratio of 0.5
        // on 20 questions shows 10.
        order.caption = Percentages(cell->NCorr * 100.0 / n, cell->NWrong * 100.0 / n, cell->NEmpty * 100.0 / n);
    }
    f.item("Sect_0_Text")->caption = FixedNumber(whole.avrNet, 5, 2);
    f.item("Sect_0_Order")->caption = Percentages(whole.right, whole.wrong, whole.blank);
    f.item("Participants")->caption = ParticipantsText(whole.parts, whole.unscored);
    return f;
}

// Turns a click into the next request. A change of score type asks for the same list again with
// the kind and selections kept; anything else is left to the drill-down shared with the other
// score lists, told which two row frames to expect.
bool YgsDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& out)
{
    const ReportRequest& r = frame.request;
    if (frame.className == frame_class::kYGSFooterFrame && item == "YGSScoreType") {
        const FrameItem* combo = frame.item("YGSScoreType");
        KeepClickSelection(r, out);
        out.Kind = static_cast<std::int8_t>(frame.fields.Kind);
        out.ClassSel = r.ClassSel;
        out.SchoolSel = r.SchoolSel;
        out.CombinedScoreType = r.CombinedScoreType;
        // Choosing a score type also resets the order option.
        out.OrderOption = 0;
        // The list index is the score type; with nothing selected it is taken as the first.
        out.ScoreType = std::max(combo->itemIndex, 0);
        return true;
    }
    return ScoreRowDrillDown(frame, item, frame_class::kYGSFrame, frame_class::kYGSAvrgFrame, out);
}

// Orders the schools, and the classes within each school, by their average of the given type, best
// first. Only whole-exam records of groups with participants count, and only if the index knows
// the group, so a page can look up a ranked id and use the result.
YgsGroupRanking RankYgsGroups(const ExamInstance& instance, const RecordIndex& index, int type)
{
    struct Keyed {
        double value;
        int id;
    };
    const auto ranked = [](std::vector<Keyed>& v) {
        // The sort is stable, so equal averages keep the order of the records: ids 4, 7 and 9 with
        // 210, 250 and 250 come out as 7, 9, 4.
        std::stable_sort(v.begin(), v.end(), [](const Keyed& a, const Keyed& b) { return a.value > b.value; });
        std::vector<int> ids;
        ids.reserve(v.size());
        for (const Keyed& k : v) ids.push_back(k.id);
        return ids;
    };
    std::unordered_map<int, std::vector<Keyed>> classes;
    for (const EvalClass* r = instance.evalClasses.head; r != nullptr; r = r->next) {
        if (r->SectionID != 0 || !YgsListsGroup(*r)) continue;
        // The school comes from the class's roster record, since that is what the list is grouped
        // by.
        if (const Class* c = index.cls(r->CID)) classes[c->ScID].push_back({TypeScore(r->AvrTypeScores, type), r->CID});
    }
    std::vector<Keyed> schools;
    for (const EvalSchool* r = instance.evalSchools.head; r != nullptr; r = r->next)
        if (r->SectionID == 0 && YgsListsGroup(*r) && index.school(r->ScID) != nullptr)
            schools.push_back({TypeScore(r->AvrTypeScores, type), r->ScID});
    YgsGroupRanking out;
    out.schools = ranked(schools);
    for (auto& [school, list] : classes) out.classesBySchool.emplace(school, ranked(list));
    return out;
}

const std::vector<int>& YgsGroupRanking::classesOf(int schoolId) const
{
    // A school without ranked classes gets this shared empty list, so the lookup can return a
    // reference and add nothing to the map.
    static const std::vector<int> none;
    const auto it = classesBySchool.find(schoolId);
    return it != classesBySchool.end() ? it->second : none;
}

namespace {

// Packs both ids into one key, the school in the upper 32 bits. The class goes through an unsigned
// type so that a negative id can't spread its sign over the school's half.
std::int64_t ClassKey(int schoolId, int classId)
{
    return (static_cast<std::int64_t>(schoolId) << 32) | static_cast<std::uint32_t>(classId);
}

} // namespace

// Goes through the sitting's statistics once and files each pupil under all, the school and the
// class, by the roster's ids. A pupil the index doesn't know is left out of all three, and each
// list keeps the order of the sitting.
YgsPupils::YgsPupils(const ExamInstance& instance, const RecordIndex& index)
{
    for (const Eval* e = instance.evals.head; e != nullptr; e = e->next) {
        const Student* st = index.student(e->SID);
        if (st == nullptr) continue;
        all_.push_back(e->SID);
        bySchool_[st->ScID].push_back(e->SID);
        byClass_[ClassKey(st->ScID, st->CID)].push_back(e->SID);
    }
}

const std::vector<int>& YgsPupils::of(const School* school, const Class* cls) const
{
    static const std::vector<int> none;
    // Without a school the class is ignored and the whole sitting is returned. With both, the
    // class must belong to that school, as the key holds the two ids; otherwise the list is empty.
    if (school == nullptr) return all_;
    if (cls == nullptr) {
        const auto it = bySchool_.find(school->ScID);
        return it != bySchool_.end() ? it->second : none;
    }
    const auto it = byClass_.find(ClassKey(school->ScID, cls->CID));
    return it != byClass_.end() ? it->second : none;
}

namespace {

// One build's look-ups for the lists of any class or school: the sitting's
// whole-exam group records ranked and its pupils grouped once, so a page of
// every class reads each class's own rows instead of the whole sitting per
// class.
class YgsScorePages {
public:
    YgsScorePages(const ScoreListInputs& in, int type);
    std::vector<PageFrame> page(const ReportRequest& request, const School* school, const Class* cls, int top) const;
    const RecordIndex& index() const { return *index_; }

private:
    // Held by reference, so the inputs must outlive this object.
    const ScoreListInputs& in_;
    // Must stay declared before the ranking and the pupils: members are initialised in this order,
    // and both of those read the index.
    RecordIndexPtr index_;
    YgsGroupRanking groups_;
    YgsPupils pupils_;
};

// The groups are ranked by `type` here, whereas page() orders the pupils by the request's own
// score type. The two must be the same for a page to agree with itself, which is why both callers
// pass request.ScoreType.
YgsScorePages::YgsScorePages(const ScoreListInputs& in, int type)
    : in_(in), index_(IndexFor(in.index, *in.lists, in.instance)), groups_(RankYgsGroups(*in.instance, *index_, type)),
      pupils_(*in.instance, *index_)
{}

// Lays out one page from `top` down: header, averages, pupils, trees. A null class means all
// classes of the school, and a null school the whole sitting.
std::vector<PageFrame> YgsScorePages::page(const ReportRequest& request, const School* school, const Class* cls,
                                           int top) const
{
    const ScoreListInputs& in = in_;
    std::vector<PageFrame> out;
    PageSerials serials;
    const Exam* exam = in.exam;
    const ExamInstance* instance = in.instance;
    // Without an answer key the page is empty, which callers have to expect. It also ensures that
    // the first key read for the trees below exists.
    if (exam->answerKeys.head == nullptr) return out;
    auto add = [&](FrameModel f) {
        // The bottom is read before the frame is moved away. As `top` is passed to the next Fill
        // call, the order of the calls is the order on the page.
        top = f.y + f.h;
        out.push_back({std::move(f), nullptr});
    };
    auto addTree = [&](ResultTreeFrame t) {
        top = t.frame.y + t.frame.h;
        out.push_back({std::move(t.frame), std::move(t.tree)});
    };
    const int type = request.ScoreType;
    const int kind = request.Kind;
    ReportHeaderInfo info;
    info.nameNumber = cls != nullptr ? cls->CID : school != nullptr ? school->ScID : 1;
    // Kinds 15 and 12 appear in the header as 14 and 11; the frames below keep the request's own
    // kind.
    info.kind = kind == 15 ? 14 : kind == 12 ? 11 : kind;
    info.examTitle = exam->Info.str();
    if (school != nullptr)
        info.schoolClass =
            SchoolDisplayName(school->Name.view()) + (cls != nullptr ? u"/" + cls->ClassName.str() : u"");
    else
        info.schoolClass = u"-";
    const Teacher* teacher = FindTeacher(*in.lists, in.currentTeacherId);
    info.teacher = teacher != nullptr ? teacher->Name.str() + u" " + teacher->Last.str() : u"-";
    info.date = instance->ITS.str();
    add(FillReportsHdrFrm(info, 0, top, {in.userType, exam}));
    add(FillYGSFooterFrame(kind, type, top, 0, request, colours::kInfoBk, cls, school, exam));
    // The row for everyone is only for users who may see overall results.
    if (ShowsGeneralResults(in.userType))
        add(FillYGSAvrgFrame(serials, top, 0, request, colours::kBtnFace, nullptr, nullptr, instance, exam,
                             in.userType));
    const RecordIndex* index = index_.get();
    int j = 0;
    for (int id : groups_.schools) {
        // Skipped schools don't advance the colour count, so the shown ones alternate without
        // gaps.
        if (school != nullptr && id != school->ScID) continue;
        const School* sc = index->school(id);
        const FrameColor colour = j++ % 2 == 0 ? colours::kWhite : colours::kBtnFace;
        add(FillYGSAvrgFrame(serials, top, 0, request, colour, nullptr, sc, instance, exam, in.userType, index));
        // Classes come under their school in its colour, best first. A class whose school isn't
        // ranked has no row, as it is reached only through the school.
        for (int cid : groups_.classesOf(id))
            if (cls == nullptr || cid == cls->CID)
                add(FillYGSAvrgFrame(serials, top, 0, request, colour, index->cls(cid), nullptr, instance, exam,
                                     in.userType, index));
    }
    add(FillYGSHeaderFrame(kind, top, 0, request, colours::kInfoBk, cls, school, exam));
    // Students: every statistics container of the group, by the chosen score.
    ReportRequest templ = request;
    int row = 0;
    for (int sid : OrderStudentsByScore(*index, pupils_.of(school, cls), type, true)) {
        const Eval* e = index->eval(sid);
        const Student* st = index->student(sid);
        // A pupil without section results is passed over before the row count moves on, which
        // keeps the stripes alternating.
        if (e == nullptr || st == nullptr || e->sections.head == nullptr) continue;
        // The request kept in the row differs from the page's only in the selected student, so a
        // click on it tells whose row it was.
        templ.StudentSel = sid;
        add(FillYGSFrame(serials, *in.lists, top, 0, templ, row++ % 2 == 0 ? colours::kWhite : colours::kBtnFace, e, st,
                         exam, in.userType, index));
    }
    const TreeFrameOptions to{in.userType, in.options.showClassSchoolSuccess};
    const bool coordinator = ShowsGeneralResults(in.userType) && school == nullptr && cls == nullptr;
    // Puts one tree 50 below what comes before it: the coordinator's for the whole sitting, the
    // class's, or the school's comparison. A user without overall results who has chosen no group
    // gets none, and `top` stays as it is.
    auto trees = [&](TreeMapKind map, int depth) {
        if (coordinator) {
            top += 50;
            addTree(FillCoordinatorResultTree(map, *in.lists, in.exam, instance, 1, request, 0, top, depth, to, index));
        } else if (cls != nullptr) {
            top += 50;
            addTree(FillClassSchoolResultTree(map, *in.lists, in.exam, instance, cls, school, request, 0, top,
                                              map == TreeMapKind::Subsections ? in.options.subsectTreeShowLevelOthers
                                                                              : in.options.topicTreeShowLevelOthers,
                                              to, index));
        } else if (school != nullptr) {
            top += 50;
            addTree(
                FillSchoolComparisonTree(map, *in.lists, in.exam, instance, school, request, 0, top, depth, to, index));
        }
    };
    // The exam's first key alone decides whether there are trees: its SEs for the subsections and
    // its TEs for the topics, each also needing its option switched on.
    const AnswerKey* a = exam->answerKeys.head;
    if (a->SEs != 0 && in.options.showSubsects > 0)
        trees(TreeMapKind::Subsections, in.options.subsectTreeShowLevelOthers);
    if (a->TEs != 0 && in.options.showSubjectAnalysis > 0)
        trees(TreeMapKind::Topics, in.options.topicTreeShowLevelOthers);
    return out;
}

} // namespace

// For a single page. The look-ups are built for this call alone, so for several groups
// BuildYgsPageForRequest is cheaper, as it builds them once for all.
std::vector<PageFrame> BuildYgsScoresPage(const ScoreListInputs& in, const ReportRequest& request, const School* school,
                                          const Class* cls, int top)
{
    return YgsScorePages(in, request.ScoreType).page(request, school, cls, top);
}

// Strings the pages of all requested groups together in one list of frames, choosing the groups by
// the request's kind and selector.
std::vector<PageFrame> BuildYgsPageForRequest(const ScoreListInputs& in, const ReportRequest& request, int top)
{
    std::vector<PageFrame> out;
    const YgsScorePages pages(in, request.ScoreType);
    auto append = [&](const School* school, const Class* cls) {
        // The first page starts at the given top and later ones 50 below the previous bottom:
        // after one ending at 900 the next begins at 950. An empty page adds no frames and leaves
        // `top` alone, so it makes no gap.
        std::vector<PageFrame> part = pages.page(request, school, cls, out.empty() ? top : top + 50);
        if (!part.empty()) top = part.back().frame.y + part.back().frame.h;
        for (PageFrame& f : part) out.push_back(std::move(f));
    };
    const auto ids = [&](int selector) {
        // A positive selector is a single id, a negative one means the ticked groups and 0 the
        // listed ones.
        if (selector > 0) return std::vector<int>{selector};
        return selector < 0 ? in.tickedIds : in.listedIds;
    };
    const RecordIndex& index = pages.index();
    if (request.Kind == 4 || request.Kind == 11) {
        const std::vector<int> groups = ids(request.Kind == 4 ? request.ClassSel : request.SchoolSel);
        BuildCount count(static_cast<int>(groups.size()));
        for (int id : groups) {
            // Counted before the look-up, so a group that isn't found still counts towards the
            // total given above.
            count.Step();
            if (request.Kind == 11) {
                if (const School* s = index.school(id)) append(s, nullptr);
            } else if (const Class* c = index.cls(id)) {
                // The school is taken from the class itself, so classes of different schools can
                // follow one another in one request.
                append(index.school(c->ScID), c);
            }
        }
    } else if (request.Kind == 19) {
        // Kind 19 shows the class and school currently set in the inputs, while the remaining
        // kinds show the whole sitting as one page.
        append(index.school(in.currentSchoolId), index.cls(in.currentClassId));
    } else {
        append(nullptr, nullptr);
    }
    return out;
}

} // namespace zembrik
