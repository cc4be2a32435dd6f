#pragma once
// The two pages that choose a report: the catalogue (kind 8) and the
// select page (kind 9). Each builds its frames' models in page order.

#include "report_model/report_frames.h"
#include "report_model/report_population.h"
#include "report_model/report_spine.h"

#include "model/store_status.h"
#include "scoring/scoring_context.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

// The window's current selections as the pages read them.
struct PageSelections {
    FrameContext context;
    const Exam* exam = nullptr;
    const ExamInstance* instance = nullptr;
    const Exam* myExam = nullptr;
    const ExamInstance* myInstance = nullptr;
    const School* school = nullptr;
    const Class* cls = nullptr;
    const Teacher* teacher = nullptr;
};

// The request both pages copy into their rows: current class, school and
// teacher (0 for none), the own or catalogue exam and instance (0 for none).
ReportRequest PageTemplate(const PageSelections& s);

// The catalogue's rows; `schoolCount` is the number of schools beside the
// school selector.
std::vector<FrameModel> BuildReportCatalogue(const PageSelections& s, int schoolCount);

struct SelectPageInputs {
    PageSelections selections;
    PopulationInputs population;
    // The exam list's and own exam list's rows, in order (sub-kind 21).
    std::vector<int> examRowIds, myExamRowIds;
    const ScoringContext* scoring = nullptr; // sub-kind 21 needs it
    ListRegistry* lists = nullptr;
};

// Which of a row's request selectors takes the row's id.
enum class SelectRowField : std::uint8_t { None, Student, Class, School, Session };

// A select page's frames: its heading line, then its rows, held compact. A
// page of a large roll lists rows by the hundred thousand, and a full frame
// weighs near a kilobyte: a row keeps its id, type, place and request
// template, its text lies in one shared buffer, and its frame is made when
// it is read (as FillSelectItemFrame makes it).
class SelectPageRows {
public:
    class const_iterator {
    public:
        using value_type = FrameModel;
        using difference_type = std::ptrdiff_t;
        using reference = FrameModel;
        using iterator_category = std::input_iterator_tag;
        const_iterator(const SelectPageRows* rows, std::size_t i) : rows_(rows), i_(i) {}
        FrameModel operator*() const { return (*rows_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        const SelectPageRows* rows_;
        std::size_t i_;
    };

    // The heading (when the page has one) and the rows.
    std::size_t size() const { return (heading_ ? 1 : 0) + rows_.size(); }
    bool empty() const { return size() == 0; }
    FrameModel operator[](std::size_t i) const;
    FrameModel back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    // Every frame made, in page order: the page reads as the frames it holds.
    operator std::vector<FrameModel>() const;

    void setHeading(FrameModel heading) { heading_ = std::move(heading); }
    // A request rows share; `field` takes each row's id. Returns its number.
    std::uint16_t addRequest(const ReportRequest& request, SelectRowField field);
    void reserve(std::size_t rows, std::size_t textUnits);
    void add(std::u16string_view text, int id, int itemType, bool box, int top, std::uint16_t request);
    // A row whose text is written straight after the texts before it
    // (appendText), then ended by endRow.
    std::u16string& appendText() { return texts_; }
    void endRow(int id, int itemType, bool box, int top, std::uint16_t request);

private:
    struct Row {
        int id = 0;
        int top = 0;
        std::uint32_t textEnd = 0;
        std::uint16_t request = 0;
        std::int8_t itemType = 0;
        bool box = false;
    };
    struct Request {
        ReportRequest request;
        SelectRowField field;
    };
    std::optional<FrameModel> heading_;
    std::vector<Row> rows_;
    std::u16string texts_;
    std::vector<Request> requests_;
};

struct SelectPage {
    SelectPageRows frames;
    std::vector<ReportId> listed;
    // Why rows the page could have offered are not there (empty: none left out).
    std::u16string note;
};

// Schools whose level does not suit the exam's grade are not offered; the
// page says how many.
inline constexpr UiTextRef kSchoolsLeftOutText{"NoForm", "SelectPageNotes", 1, "d"};
// The ticked rows' report asked for with no row ticked.
inline constexpr UiTextRef kNothingTickedText{"NoForm", "SelectPageNotes", 0};
// Whether `request` is the report of the ticked rows with none ticked.
bool AsksForNoTickedRow(const ReportRequest& request, const std::vector<ReportId>& ticked);

// The select page of `request` (its sub-kind is the kind the rows open) for
// the report's exam and sitting; a stale sitting is evaluated first when
// `in.scoring` is given.
SelectPage BuildSelectPage(const SelectPageInputs& in, Exam* exam, ExamInstance* instance,
                           const ReportRequest& request);

// The ticked rows of a page, in page order (hidden boxes are never ticked).
std::vector<ReportId> TickedRows(const std::vector<const FrameModel*>& frames);

} // namespace zembrik
