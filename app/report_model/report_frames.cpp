/*
 * Builds the small fixed-layout report frames as plain data: item names, pixel positions,
 * captions, fonts and colours. Helpers in the anonymous namespaces make single items, and each
 * Fill function sets its frame's class, size, object name and place and adds the items. The two
 * title blocks work in stages, where a later stage overwrites an earlier one: placeholder
 * captions, the frame's language texts, the score type line, then the values of the exam. Those
 * stages find items by name, so renaming an item means changing its lookups too. No state is kept
 * between calls.
 */
#include "report_model/report_frames.h"

#include "report_model/frame_classes.h"
#include "report_model/frame_texts.h"

#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <cstdio>

namespace zembrik {

namespace {

// The base of the other item helpers, which call it and then change what differs. Fields not set
// here keep FrameItem's defaults.
FrameItem Text(std::string name, int x, int y, int w, int h, std::u16string caption, FontSpec font,
               ControlType type = ControlType::StaticText)
{
    FrameItem i;
    i.name = std::move(name);
    i.type = type;
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = h;
    i.caption = std::move(caption);
    i.font = font;
    return i;
}

FrameItem Link(std::string name, int x, int y, int w, int h, std::u16string caption)
{
    FrameItem i = Text(std::move(name), x, y, w, h, std::move(caption), FrameFont(13, true, true));
    i.color = colours::kNavy;
    i.link = true;
    return i;
}

// Formats up to three integers for an object name; a format that uses fewer ignores the rest. With
// the longest format here, R_%d_%d_%d, three 32-bit values of eleven characters make 37, well
// within the buffer.
std::string Printf(const char* format, int a, int b = 0, int c = 0)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

} // namespace

FontSpec FrameFont(int pixels, bool bold, bool italic)
{
    FontSpec f;
    f.pixelSize = pixels;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// Adding 36, half of 72, rounds a positive size to the nearest pixel: 11 points give (1056 + 36) /
// 72 = 15, where plain integer division would give 14.
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

FrameModel FillRootReportFrame(const std::u16string& title, const std::u16string& explanation,
                               const ReportRequest& templ, int left, int top, bool pdfVisible, bool excelVisible)
{
    FrameModel f;
    f.className = frame_class::kRootReportFrame;
    f.w = 734;
    f.h = 39;
    f.keepRequest(templ);
    f.objectName = Printf("R_%d%d", templ.Kind, templ.SubKind);
    f.x = left;
    f.y = top;
    f.add(Link("ReportNameText", 10, 0, 420, 18, title));
    f.add(Text("ReportExpText", 26, 18, 639, 20, explanation, FrameFont(13)));
    // Both buttons are added even when hidden, so each catalogue row has the same items in the
    // same order.
    FrameItem pdf = Text("PDFButton", 670, 4, 30, 30, u"PDF", FrameFont(9, true), ControlType::SpeedButton);
    pdf.visible = pdfVisible;
    pdf.color = colours::kMaroon;
    f.add(pdf);
    FrameItem excel = Text("ExcelButton", 701, 4, 30, 30, u"XLS", FrameFont(9, true), ControlType::SpeedButton);
    excel.visible = excelVisible;
    excel.color = colours::kGreen;
    f.add(excel);
    return f;
}

// Takes top before left, the reverse of FillRootReportFrame. Both are int, so swapped arguments
// compile and misplace the frame.
FrameModel FillRootReportHeaderFrame(int number, int top, int left, const std::u16string& text)
{
    FrameModel f;
    f.className = frame_class::kRootReportHeaderFrame;
    f.w = 665;
    f.h = 35;
    f.objectName = Printf("RH_1_%d", number);
    f.x = left;
    f.y = top;
    f.add(Text("ReportExpText", 26, 8, 611, 20, text, FrameFont(13)));
    return f;
}

FrameModel FillSelectItemFrame(int itemExtra, int itemType, int top, int left, const ReportRequest& request,
                               bool checkBoxVisible, int itemId, const std::u16string& text)
{
    FrameModel f;
    f.className = frame_class::kSelectItemFrame;
    f.w = 755;
    f.h = kSelectItemFrameHeight;
    f.keepRequest(request);
    // Separators keep (1, 23) and (12, 3) apart.
    f.objectName = Printf("R_%d_%d_%d", itemId, itemType, itemExtra);
    f.x = left;
    f.y = top;
    // A row whose box is hidden still holds it, and the text starts at 42 either way, so rows with
    // and without boxes line up.
    FrameItem box = Text("SelectedBox", 8, 4, 17, 17, {}, FrameFont(13), ControlType::CheckBox);
    box.visible = checkBoxVisible;
    // A select page of a large roll holds these rows by the ten thousand.
    f.items.reserve(2);
    f.add(std::move(box));
    f.add(Link("ReportNameText", 42, 2, 655, 20, text));
    f.fields.ItemId = itemId;
    f.fields.ItemType = itemType;
    f.fields.ItemExtra = itemExtra;
    return f;
}

FrameModel FillTextItemFrm(int top, int left, const ReportRequest& request, const TextItem& line)
{
    FrameModel f;
    f.className = frame_class::kTextItemFrm;
    f.w = 900;
    f.h = 22;
    f.keepRequest(request);
    f.objectName = Printf("T_%d", line.id);
    // The line's size is in points and the font wants pixels: the default 10 becomes 13.
    FrameItem t = Text("FrameText", 5, 1, 123, 20, line.text, FrameFont(PointsToPixels(line.size)));
    t.autoSize = true;
    t.color = line.colour;
    f.fields.IsLink = line.link != 0 ? 1 : 0;
    // Filled for plain lines as well, so IsLink and not this field tells whether the line is a
    // link.
    f.fields.StudentId = line.value;
    // A link has a fixed look, so the line's own bold and colour count for plain lines alone; its
    // size applies to both.
    if (line.link != 0) {
        t.font.bold = true;
        t.font.italic = true;
        t.color = colours::kNavy;
        t.link = true;
    } else {
        t.font.bold = line.bold != 0;
    }
    f.add(t);
    f.x = left;
    f.y = top;
    return f;
}

// Evaluations up to 8 map by a fixed offset, 0 to 27 and 8 to 35. The entries for 9, 10 and 11 do
// not follow on, so each is named, and anything above 11 shares 43.
int ScoreTypeEntry(int evaluation)
{
    if (evaluation <= 8) return evaluation + 27;
    if (evaluation == 9) return 37;
    if (evaluation == 10) return 40;
    if (evaluation == 11) return 42;
    return 43;
}

namespace {

// The score type line shared by both title blocks.
void ScoreTypeLine(FrameModel& f, const FrameContext& context)
{
    // The result is used without a null check, so the caller must have added ScoreTypeText before.
    FrameItem* line = f.item("ScoreTypeText");
    // Without an exam there is no score type to name, so the line is hidden instead of showing its
    // placeholder.
    if (context.currentExam == nullptr) {
        line->visible = false;
        return;
    }
    line->caption = GetText("NoForm", "MiscItems", ScoreTypeEntry(context.currentExam->Evaluation));
}

void Caption(FrameModel& f, std::string name, int x, int y, int w, std::u16string text)
{
    f.add(Text(std::move(name), x, y, w, 20, std::move(text), FrameFont(13, true)));
}

FrameItem Value(std::string name, int x, int y, int w, std::u16string text, bool ellipsis)
{
    FrameItem i = Text(std::move(name), x, y, w, 16, std::move(text), FrameFont(13), ControlType::Label);
    i.wordWrap = ellipsis;
    return i;
}

// Position and width stay 0 because the item is top-aligned and centred. A second such line needs
// its y set by the caller.
FrameItem TopLine(std::string name, int h, std::u16string caption, FontSpec font)
{
    FrameItem i = Text(std::move(name), 0, 0, 0, h, std::move(caption), font);
    i.alignTop = true;
    i.align = FrameAlign::Centre;
    return i;
}

} // namespace

FrameModel FillReportsHdrFrm(const ReportHeaderInfo& info, int left, int top, const FrameContext& context)
{
    FrameModel f;
    f.className = frame_class::kReportsHdrFrm;
    f.w = 713;
    f.h = 139;
    f.add(TopLine("Header", 29, u"Madde Analizi", FrameFont(21, true)));
    f.add(TopLine("ScoreTypeText", 22, {}, FrameFont(16)));
    // Puts the score type line right below the 29 pixel heading. It changes the item added last,
    // so it must directly follow that add.
    f.items.back().y = 29;
    Caption(f, "StaticText1", 5, 65, 44, u"Sınav");
    Caption(f, "StaticText2", 5, 89, 81, u"Okul/Şube");
    Caption(f, "StaticText3", 465, 65, 40, u"Tarih");
    Caption(f, "StaticText4", 465, 89, 77, u"Öğretmen");
    Caption(f, "StaticText5", 86, 65, 9, u":");
    Caption(f, "StaticText6", 86, 89, 9, u":");
    Caption(f, "StaticText8", 503, 65, 9, u":");
    Caption(f, "StaticText9", 540, 89, 9, u":");
    f.add(Value("ExamName", 95, 67, 354, {}, true));
    f.add(Value("SchoolClassName", 95, 89, 354, {}, true));
    f.add(Value("ExamDate", 518, 66, 192, {}, false));
    f.add(Value("TeacherName", 552, 89, 158, {}, true));
    // Comes after the last item is added and before the heading and the exam's values are set, so
    // nothing it writes can replace them.
    ApplyFrameTexts(f, "ReportsHdrFrm", context.userType);
    f.fields.Kind = info.kind;
    ScoreTypeLine(f, context);
    struct Title {
        int kind, entry;
        bool scoreType;
    };
    // Each row gives a kind its heading entry and whether the score type line stays: kind 6 takes
    // entry 4 and keeps the line, kind 2 takes entry 2 and hides it. A kind not listed keeps the
    // heading it has by now.
    static constexpr Title kTitles[] = {{1, 0, false},   {2, 2, false},   {3, 8, true},    {4, 10, true},
                                        {5, 14, false},  {6, 4, true},    {10, 16, false}, {11, 12, true},
                                        {14, 24, true},  {16, 26, false}, {19, 32, true},  {22, 38, false},
                                        {23, 40, false}, {24, 42, false}};
    for (const Title& t : kTitles)
        if (t.kind == info.kind) {
            f.item("Header")->caption = GetText("NoForm", "ReportItems", t.entry);
            // This can hide the line but not show it, so without an exam it stays hidden for every
            // kind.
            if (!t.scoreType) f.item("ScoreTypeText")->visible = false;
        }
    f.objectName = Printf("H_%d_%d", info.kind, info.nameNumber);
    f.item("ExamName")->caption = info.examTitle;
    f.item("SchoolClassName")->caption = info.schoolClass;
    f.item("ExamDate")->caption = info.date;
    f.item("TeacherName")->caption = info.teacher;
    f.x = left;
    f.y = top;
    return f;
}

// Takes top before left, unlike FillReportsHdrFrm; the compiler cannot notice a swap.
FrameModel FillStReportsHdrFrm(int top, int left, const ReportTitleInfo& info, const FrameContext& context)
{
    FrameModel f;
    f.className = frame_class::kStReportsHdrFrm;
    f.w = 713;
    f.h = 143;
    // The count matches the twenty items added below; raise it when adding one, or the list has to
    // grow for each card.
    f.items.reserve(20); // a card's title: one for each student of a full report
    f.add(TopLine("Header", 29, u"Sınav Sonuç Belgesi", FrameFont(21, true)));
    f.add(TopLine("ScoreTypeText", 22, u"(Puan Türü : TEOGS)", FrameFont(16)));
    f.items.back().y = 29;
    Caption(f, "StaticText1", 5, 63, 44, u"Sınav");
    Caption(f, "StaticText5", 101, 63, 9, u":");
    f.add(Value("ExamName", 114, 65, 345, {}, true));
    Caption(f, "StaticText3", 465, 63, 40, u"Tarih");
    Caption(f, "StaticText7", 504, 65, 9, u":");
    f.add(Value("ExamDate", 514, 65, 196, {}, true));
    Caption(f, "StaticText2", 5, 88, 81, u"Okul/Şube");
    Caption(f, "StaticText6", 101, 88, 9, u":");
    f.add(Value("SchoolClassName", 114, 90, 345, {}, true));
    Caption(f, "StaticText4", 465, 88, 77, u"Öğretmen");
    Caption(f, "StaticText8", 541, 89, 9, u":");
    f.add(Value("TeacherName", 552, 90, 158, {}, true));
    Caption(f, "StaticText9", 5, 112, 96, u"Öğrenci / No");
    Caption(f, "StaticText10", 101, 112, 9, u":");
    f.add(Value("StudentName", 114, 114, 345, {}, true));
    Caption(f, "StudentSetLbl", 465, 112, 61, u"Kitapçık");
    Caption(f, "StudentSetLbl2", 541, 112, 9, u":");
    f.add(Text("StudentSet", 552, 112, 12, 20, u"B", FrameFont(13)));
    ApplyFrameTexts(f, "StReportsHdrFrm", context.userType);
    // Kinds 3 and 7 replace the heading after the language texts are applied; another kind keeps
    // the one already there.
    if (info.kind == 3) f.item("Header")->caption = GetText("NoForm", "ReportItems", 8);
    if (info.kind == 7) f.item("Header")->caption = GetText("NoForm", "ReportItems", 6);
    ScoreTypeLine(f, context);
    // Kind and id make the name, such as H_3_25 for kind 3 and id 25, so title blocks of one kind
    // need different ids to have different names.
    f.objectName = Printf("H_%d_%d", info.kind, info.id);
    f.fields.TitleId = info.id;
    f.fields.Kind = info.kind;
    f.item("ExamName")->caption = info.examName;
    f.item("SchoolClassName")->caption = info.schoolClass;
    f.item("ExamDate")->caption = info.date;
    f.item("TeacherName")->caption = info.teacher;
    f.item("StudentName")->caption = info.studentName + u" / " + info.studentNumber;
    // The count comes first: this makes a string of one character, the booklet letter.
    f.item("StudentSet")->caption = std::u16string(1, info.booklet);
    f.x = left;
    f.y = top;
    return f;
}

} // namespace zembrik
