#pragma once
// The plain model behind every report frame: what the frame shows and what
// printing and the exporters read back. A fill function writes it without a
// window; the frame's widget only paints it. It holds values and ids, never
// pointers into the database lists.

#include "model/report_request.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zembrik {

struct FrameColor {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const FrameColor&, const FrameColor&) = default;
};

// The named colours the frames use, as RGB. System colours are fixed.
namespace colours {
inline constexpr FrameColor kBlack{0, 0, 0};
inline constexpr FrameColor kWhite{255, 255, 255};
inline constexpr FrameColor kNavy{0, 0, 128};
inline constexpr FrameColor kRed{255, 0, 0};
inline constexpr FrameColor kGreen{0, 128, 0};
inline constexpr FrameColor kLime{0, 255, 0};
inline constexpr FrameColor kMaroon{128, 0, 0};
inline constexpr FrameColor kOlive{128, 128, 0};
inline constexpr FrameColor kTeal{0, 128, 128};
inline constexpr FrameColor kInfoBk{255, 255, 225};
inline constexpr FrameColor kBtnFace{240, 240, 240};
} // namespace colours

// The frames' fonts map to DejaVu Sans; sizes are pixel heights.
inline constexpr std::string_view kFrameFontFamily = "DejaVu Sans";
// The tick that the reports draw with a symbol font.
inline constexpr char16_t kTick = u'\u2713';

struct FontSpec {
    // Every frame font is of the one family: kept out of the value, a large
    // page's hundred thousand cells stay small.
    static constexpr std::string_view family{kFrameFontFamily};
    int pixelSize = 13;
    bool bold = false;
    bool italic = false;
    // A fill-in mark of the report card, set small to fit its answer
    // column: the one type that may print under 7 pt.
    bool mark = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class FrameAlign : std::uint8_t { Left, Centre, Right };

// What an item is, as the language hook checks it (the class names of the
// language file's tables).
enum class ControlType : std::uint8_t { Label, StaticText, SpeedButton, CheckBox, ComboBox, Chart, Grid, Gauge, Tree };
std::u16string_view ControlTypeName(ControlType type);

// A value few items have (a tool tip, a combo's entries), kept out of the
// item until it is set: a large page holds its items by the million, and
// the room of both would be a third of each. Copies are deep; setting the
// empty value frees the room again.
template <class T>
class RareValue {
public:
    RareValue() = default;
    RareValue(const RareValue& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    RareValue(RareValue&&) noexcept = default;
    RareValue& operator=(const RareValue& other)
    {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    RareValue& operator=(RareValue&&) noexcept = default;
    ~RareValue() = default;
    RareValue& operator=(T value)
    {
        if (value.empty())
            value_.reset();
        else
            value_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    const T& get() const
    {
        static const T kNone;
        return value_ ? *value_ : kNone;
    }
    operator const T&() const { return get(); } // NOLINT(google-explicit-constructor): reads as the value
    bool empty() const { return !value_ || value_->empty(); }
    // The value to change in place.
    T& edit()
    {
        if (!value_) value_ = std::make_unique<T>();
        return *value_;
    }

private:
    std::unique_ptr<T> value_;
};

// A combo box's entries, read as the vector they are.
class ComboEntries : public RareValue<std::vector<std::u16string>> {
public:
    using RareValue::operator=;
    ComboEntries& operator=(std::initializer_list<std::u16string> entries)
    {
        RareValue::operator=(std::vector<std::u16string>(entries));
        return *this;
    }
    std::size_t size() const { return get().size(); }
    const std::u16string& operator[](std::size_t i) const { return get()[i]; }
    const std::u16string& at(std::size_t i) const { return get().at(i); }
    const std::u16string& back() const { return get().back(); }
    auto begin() const { return get().begin(); }
    auto end() const { return get().end(); }
    void clear() { *this = std::vector<std::u16string>(); }
    void push_back(std::u16string entry) { edit().push_back(std::move(entry)); }
};

struct FrameItem {
    // Strings first, then the small fields packed behind the font: a large
    // page holds its items by the million.
    std::string name;
    std::u16string caption; // whole; painting may elide it
    RareValue<std::u16string> hint;
    ComboEntries items;
    int x = 0, y = 0, w = 0, h = 0;
    int itemIndex = -1; // combo box
    [[no_unique_address]] FontSpec font;
    ControlType type = ControlType::StaticText;
    FrameColor color = colours::kBlack;
    FrameColor background = colours::kWhite;
    bool visible = true;
    bool enabled = true;
    bool transparent = false;
    FrameAlign align = FrameAlign::Left;
    bool wordWrap = false;
    bool autoSize = false; // grows with its caption
    bool link = false;     // hand cursor; a click runs the frame's link
    // Top-aligned items span the frame's width.
    bool alignTop = false;
    bool checked = false; // check box
};
static_assert(sizeof(FrameItem) <= 128);

struct FrameCell {
    std::u16string text;
    // The flags after it fill the font's padding: a large page holds cells
    // by the hundred thousand.
    [[no_unique_address]] FontSpec font;
    bool hasFont = false;  // else the grid's font
    bool hasColor = false; // else the row's or the grid's colour
    FrameColor color;
    bool hasBackground = false; // else the grid's own background
    FrameColor background;
};
static_assert(sizeof(FrameCell) <= 48);

// A grid of cells; writing past its size grows it.
struct GridModel {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = true;
    // The lines between the cells; a few grids are drawn without them.
    bool cellLines = true;
    FontSpec font;
    FrameColor color = colours::kBlack;
    std::vector<int> colWidths;
    std::vector<int> rowHeights;
    std::vector<FrameAlign> colAlign;
    std::vector<FrameColor> rowColor; // per-row font colour (grid colour when absent)
    std::vector<bool> rowColorSet;
    std::vector<std::vector<FrameCell>> cells; // [row][col]; a row is empty until a cell of it is written

    int rowCount() const { return static_cast<int>(rowHeights.size()); }
    int colCount() const { return static_cast<int>(colWidths.size()); }
    void resize(int cols, int rows, int colWidth, int rowHeight);
    // Grows the grid (new columns and rows copy the last size) to hold (col, row).
    FrameCell& cell(int col, int row);
    const FrameCell* find(int col, int row) const;
    std::u16string_view text(int col, int row) const;
    // Gives a row with no cells yet `width` of them (the grid grows to hold
    // the row): a writer that knows how far a row goes spares it the
    // grid's full width.
    void startRow(int row, int width);
    // Drops the unwritten cells at the end of each row: a reader finds
    // nothing there, as in a row never written. For grids a page holds by
    // the thousand.
    void trimRows();
    void setRowCount(int rows);
    void setRowColor(int row, FrameColor c);
    FrameColor colorOf(int col, int row) const;
    FontSpec fontOf(int col, int row) const;
    FrameAlign alignOf(int col) const;
};

struct ChartPoint {
    double x = 0;
    double value = 0;
    std::u16string label;
};

struct ChartSeries {
    std::string name;
    std::u16string title;
    FrameColor color;
    bool active = true;
    std::vector<ChartPoint> points;
};

struct ChartModel {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = true;
    std::u16string title, leftTitle, bottomTitle;
    std::vector<ChartSeries> series;
    ChartSeries* find(std::string_view seriesName);
};

struct GaugeModel {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = true;
    int progress = 0; // 0-100
    FrameColor color = colours::kLime;
    FrameColor background = colours::kWhite;
    // Taller than wide: the bar grows upwards.
    bool vertical() const { return h > w; }
};

// A tree node in pre-order.
struct TreeNodeModel {
    int level = 0;
    int id = 0;
    std::u16string text;
    int icon = -1;
    bool expanded = false;
    std::vector<int> questionNumbers;
};

// A vector that copies share until one of them changes it: the cards of a
// page show their booklet's tree, and a page of thousands of cards holds
// each tree once. Elements are read through const references only and
// changed through the edit calls, which first make the elements this one's
// own: a reference kept from before a copy could otherwise write into the
// copy as well.
template <class T>
class SharedVector {
public:
    using Elements = std::vector<T>;
    using value_type = T;
    using const_iterator = typename Elements::const_iterator;

    std::size_t size() const { return elements_ ? elements_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return (*elements_)[i]; }
    const T& front() const { return elements_->front(); }
    const T& back() const { return elements_->back(); }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }

    void push_back(T element) { own().push_back(std::move(element)); }
    void reserve(std::size_t n) { own().reserve(n); }
    void clear() { elements_.reset(); }
    // Calls change(element i) on this one's own copy; the reference is
    // valid for that call only.
    template <class Change>
    void edit(std::size_t i, Change&& change)
    {
        std::forward<Change>(change)(own()[i]);
    }

private:
    const Elements& view() const
    {
        static const Elements kNone;
        return elements_ ? *elements_ : kNone;
    }
    Elements& own()
    {
        if (!elements_)
            elements_ = std::make_shared<Elements>();
        else if (elements_.use_count() > 1)
            elements_ = std::make_shared<Elements>(*elements_);
        return *elements_;
    }
    std::shared_ptr<Elements> elements_;
};

// A frame's tree nodes, shared by the cards that show one tree.
using TreeNodes = SharedVector<TreeNodeModel>;

// The fields the frames keep for their readers.
struct FrameFields {
    int Kind = 0;                              // title blocks: the report kind
    int TitleId = 0;                           // title blocks: the title record's id
    int ShownExam = 0;                         // cards: EID of the exam shown
    int ShownExamOwn = 0;                      // 1 when ShownExam is an own exam
    std::vector<std::u16string> ShownSections; // the shown exam's section names, in order
    int ItemId = 0, ItemType = 0, ItemExtra = 0;
    int IsLink = 0;
    int BookletSet = 0;
    int StudentId = 0;
    // Answer lists: the chunk's questions (1-based within the section), the
    // questions before the section, the section's id, and the exam and sheet
    // shown as ids (the sheet is the student's in that instance).
    int FirstQuestion = 0, LastQuestion = 0, QuestionBase = 0, SectionId = 0;
    int ExamId = 0, InstanceId = 0, SheetStudentId = 0;
    // Wide title blocks: the sheet columns the report spans (0: not given).
    int ColumnCount = 0;
};

struct FrameModel {
    // Making a frame is a step of the page build (BuildStep): the progress
    // dialog paints, and a Cancel ends the build here.
    FrameModel();

    std::string className;
    std::string objectName;
    int x = 0, y = 0, w = 0, h = 0;
    FrameColor background = colours::kWhite;
    bool hasRequest = false; // beside the colour, in its padding
    std::vector<FrameItem> items;
    std::vector<GridModel> grids;
    std::vector<ChartModel> charts;
    std::vector<GaugeModel> gauges;
    TreeNodes tree;
    ReportRequest request{}; // a value copy; its links are cleared
    FrameFields fields;

    FrameItem& add(FrameItem item);
    // Null when absent. Names compare without regard to ASCII case.
    FrameItem* item(std::string_view name);
    const FrameItem* item(std::string_view name) const;
    GridModel* grid(std::string_view name);
    const GridModel* grid(std::string_view name) const;
    ChartModel* chart(std::string_view name);
    const ChartModel* chart(std::string_view name) const;
    void keepRequest(const ReportRequest& r);
};

// Whether the frame has the item and shows it.
bool ItemVisible(const FrameModel& frame, std::string_view item);

bool SameNameIgnoringCase(std::string_view a, std::string_view b);

} // namespace zembrik
