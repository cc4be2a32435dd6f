/*
 * Makes the two frames of the question difficulty page: the column header with its order choice
 * and one row per question. Both place their choice columns from one table and take the number of
 * choices in use from the exam's grade, so header and rows agree. A row is built blank and then
 * filled in stages, stopping early for a question that is not counted or is cancelled. The stored
 * value is an easiness, while the bar and its text show the remainder up to 100 percent.
 */
#include "report_model/difficulty_frames.h"

#include "report_model/frame_classes.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/frame_texts.h"

#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

// Left edges of the columns A to E. The items are 40 wide, which leaves 4 or 5 pixels between
// neighbours, so a wider item would touch the next column.
constexpr int kChoiceLeft[5] = {275, 319, 364, 408, 452};

} // namespace

int GradeChoiceCount(int grade)
{
    // The bounds are inclusive: grade 5 has three choices, 6 and 10 have four, and 11 has five.
    // Zero or a negative grade falls into the first case.
    if (grade <= 5) return 3;
    if (grade <= 10) return 4;
    return 5;
}

FrameColor DifficultyBarColour(double e)
{
    // A low easiness means a hard question, hence red. The limits lie just above 0.2 and 0.6, so
    // exactly 0.2 is still red and exactly 0.6 still yellow, even with a little rounding error.
    if (e < 0.2001) return colours::kRed;
    if (e < 0.6001) return kFrameYellow;
    return colours::kLime;
}

FrameModel FillQuestionDifficultyHeaderFrame(int booklet, int top, int left, const ReportRequest& request,
                                             FrameColor colour, const Exam& exam, int userType)
{
    FrameModel f;
    f.className = frame_class::kQuestionDifficultyHeaderFrame;
    f.w = 665;
    f.h = 27;
    const FontSpec font = FrameFont(13, true);
    auto text = [&](std::string name, int x, int w, std::u16string caption, FrameAlign align) {
        FrameItem i = PartItem(std::move(name), ControlType::StaticText, x, 3, w, 21, std::move(caption), font, align);
        i.background = colours::kInfoBk;
        return i;
    };
    // The loop further down finds this item by the same spelling and uses the result unchecked, so
    // the name has to be changed in both places or in neither.
    f.add(text("OuestionsText", 5, 76, u"Sıralama", FrameAlign::Left));
    FrameItem combo = PartItem("OrderDiff", ControlType::ComboBox, 73, 2, 144, 23, {}, font);
    combo.items = {u"Zordan - Kolaya", u"Kolaydan - Zora", u"Numara Sırası"};
    f.add(std::move(combo));
    f.add(text("NumEmpty", 227, 46, u"Boş", FrameAlign::Centre));
    for (int c = 0; c < 5; ++c)
        f.add(text(std::string("Num") + static_cast<char>('A' + c), kChoiceLeft[c], 40,
                   std::u16string(1, static_cast<char16_t>(u'A' + c)), FrameAlign::Centre));
    f.add(text("QDiff", 493, 120, u"Zorluk Derecesi", FrameAlign::Left));
    f.add(text("QDiffText", 614, 45, u"(%)", FrameAlign::Centre));
    ApplyFrameTexts(f, "QuestionDifficultyHeaderFrame", userType);
    f.keepRequest(request);
    // Separated ids: booklet 1 of school 12 must not read like booklet 11 of school 2.
    f.objectName = NameOf("StS%d_%d_%d_%d", exam.EID, booklet, request.SchoolSel, request.ClassSel);
    f.fields.BookletSet = booklet;
    f.fields.ExamId = exam.EID;
    f.x = left;
    f.y = top;
    // The combo box and QDiffText are not in this list and keep the background they were made
    // with.
    for (const char* name : {"OuestionsText", "NumEmpty", "NumA", "NumB", "NumC", "NumD", "NumE", "QDiff"})
        f.item(name)->background = colour;
    const int choices = GradeChoiceCount(exam.GradeID);
    // The two tests add up: three choices grey out both D and E, four grey out E alone, and five
    // neither. The columns keep their place, so the layout is the same for each grade.
    if (choices <= 3) f.item("NumD")->color = kFrameGray;
    if (choices <= 4) f.item("NumE")->color = kFrameGray;
    FrameItem* order = f.item("OrderDiff");
    order->itemIndex = request.OrderOption;
    return f;
}

FrameModel FillQuestionDifficultyFrame(int booklet, int top, int left, const ReportRequest& request,
                                       const ItemStats& row, const Exam& exam)
{
    FrameModel f;
    f.className = frame_class::kQuestionDifficultyFrame;
    f.w = 665;
    f.h = 23;
    // A row per question of every group: its items' room is taken once.
    f.items.reserve(8);
    FrameItem caption = PartItem("QNumText", ControlType::Label, 3, 3, 218, 17, {}, FrameFont(13, true, true));
    caption.color = colours::kNavy;
    caption.link = true;
    caption.wordWrap = true;
    f.add(std::move(caption));
    f.add(PartItem("NEmpty", ControlType::StaticText, 227, 1, 46, 21, {}, FrameFont(13), FrameAlign::Centre));
    for (int c = 0; c < 5; ++c)
        f.add(PartItem(std::string("N") + static_cast<char>('A' + c), ControlType::StaticText, kChoiceLeft[c], 1, 40,
                       21, {}, FrameFont(13), FrameAlign::Centre));
    // Kept in the gauge list, so the eight reserved places are for the question, the empty count,
    // five choices and the percentage.
    f.gauges.push_back(PartGauge("QDiff", 494, 5, 100, 12, kFrameGray, colours::kBlack));
    // "100.00" fits the 45-pixel column only a size smaller.
    f.add(PartItem("QDiffTxt", ControlType::StaticText, 614, 1, 45, 21, {}, FrameFont(11), FrameAlign::Centre));
    f.keepRequest(request);
    f.objectName = NameOf("QDiff%d_%d_%d_%d", row.question, booklet, request.SchoolSel, request.ClassSel);
    f.fields.BookletSet = booklet;
    f.fields.ExamId = exam.EID;
    FrameItem* q = f.item("QNumText");
    q->caption = GetText("NoForm", "MiscItems", 11) + u" " + IntText(row.question) + u" ( " + row.sectionName + u" " +
                 IntText(row.numberInSection) + u" )";
    // A cancelled question says so in its caption and can no longer be opened.
    if (row.cancelled != 0) {
        q->caption += u"[" + GetText("NoForm", "MiscItems", 8) + u"]";
        q->link = false;
        q->enabled = false;
    }
    f.x = left;
    f.y = top;
    // A fill-in question keeps just the columns A and B on view.
    if (row.fillIn != 0)
        for (const char* name : {"NC", "ND", "NE"}) f.item(name)->visible = false;
    // The range test also guards the lookup: only NA to NE exist, and any other key would find no
    // item to make bold.
    if (row.cancelled == 0 && row.key >= u'A' && row.key <= u'E')
        f.item(std::string("N") + static_cast<char>(row.key))->font.bold = true;
    // An uncounted question keeps its caption, its place and the bold key, but its figures stay
    // blank and its bar grey.
    if (row.counted == 0) return f;
    // An open-ended question fills all five columns whatever the grade. Otherwise a grade 4 exam
    // fills A to C and leaves D and E blank.
    const int choices = row.openEnded != 0 ? 5 : GradeChoiceCount(exam.GradeID);
    if (row.cancelled != 0) {
        // Stars replace the counts in the columns in use. The bar and the percentage are left as
        // they were made, since a cancelled question has no difficulty to show.
        f.item("NEmpty")->caption = u"*";
        for (int c = 0; c < choices; ++c) f.item(std::string("N") + static_cast<char>('A' + c))->caption = u"*";
        return f;
    }
    const double e = row.difficulty;
    GaugeModel& bar = f.gauges.front();
    bar.color = DifficultyBarColour(e);
    // An easiness of 0.375 gives 62.5: the bar takes 62, while the text is made from the unrounded
    // value.
    bar.progress = static_cast<int>((1.0 - e) * 100.0); // truncated toward zero
    f.item("QDiffTxt")->caption = FrameNumber((1.0 - e) * 100.0, 4, 2);
    f.item("NEmpty")->caption = IntText(row.empty);
    for (int c = 0; c < choices; ++c)
        f.item(std::string("N") + static_cast<char>('A' + c))->caption = IntText(row.count[c]);
    return f;
}

} // namespace zembrik
