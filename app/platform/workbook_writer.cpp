// Workbook::save: the model goes to libxlsxwriter once, into a private
// temporary file, whose bytes the atomic writer then puts in place.

#include "platform/workbook.h"
#include "platform/workbook_text.h"

#include "common/c_locale.h"
#include "model/utf.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace zembrik {

namespace {

// The library's failures of a file or zip operation leave the system's
// reason in errno: it goes with the library's text, so that the user hears
// it in the language's words (a full disk, no permission), as a PDF's.
bool SystemFailure(lxw_error e)
{
    return e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE || e == LXW_ERROR_READING_TMPFILE ||
           e == LXW_ERROR_ZIP_FILE_OPERATION || e == LXW_ERROR_ZIP_FILE_ADD || e == LXW_ERROR_ZIP_CLOSE;
}

// The library's text for `e`, with the system's reason `system` (errno)
// when the failure was the system's.
std::string WithSystemReason(lxw_error e, int system)
{
    std::string text = lxw_strerror(e);
    if (SystemFailure(e) && system != 0) text += std::string(": ") + std::strerror(system);
    return text;
}

// The library writes its file and, through its own temporary files, each
// sheet's XML; all of it goes into one folder beside the target under our
// temporary name, so that a write killed half-way leaves nothing the stale
// sweep misses (the library's own temporaries would otherwise be left in
// $TMPDIR under names nothing sweeps).
class PrivateTempFolder {
public:
    explicit PrivateTempFolder(const std::filesystem::path& target)
    {
        folder_ = TemporaryPattern(target).string();
        if (!::mkdtemp(folder_.data())) {
            reason_ = std::strerror(errno);
            folder_.clear();
            return;
        }
        file_ = folder_ + "/book.xlsx";
    }
    ~PrivateTempFolder()
    {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    bool ok() const { return !folder_.empty(); }
    const std::string& folder() const { return folder_; }
    const std::string& file() const { return file_; }
    // The system's reason when no folder could be made.
    const std::string& reason() const { return reason_; }

private:
    std::string folder_;
    std::string file_;
    std::string reason_;
};

constexpr std::uint8_t kPaperA4 = 9; // the spreadsheet's paper code

lxw_color_t Color(std::uint32_t rgb) { return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb; }

// The library keeps a format per column up to the last column any span
// reaches, and a sheet-wide look spans to the sheet's last column: 128 KiB
// for each such sheet until the file is closed, 2.6 GB for the cards of
// 10,000 pupils. Only a cell written without a format reads that table, so
// once the sheet's cells are in, it is cut to the columns they lie in
// (`columns`, from the first). The column spans are kept apart from it.
void TrimColumnFormats(lxw_worksheet* ws, int columns)
{
    const auto keep = static_cast<std::size_t>(std::max(columns, 1));
    if (ws->col_formats == nullptr || keep >= ws->col_formats_max) return;
    void* cut = std::realloc(static_cast<void*>(ws->col_formats), keep * sizeof(lxw_format*));
    if (cut == nullptr) return; // the old table stays whole
    ws->col_formats = static_cast<lxw_format**>(cut);
    ws->col_formats_max = static_cast<decltype(ws->col_formats_max)>(keep);
}

class Writer {
public:
    Writer(const Workbook& book, lxw_workbook* out, const std::function<void()>& eachRow)
        : book_(book), out_(out), eachRow_(eachRow)
    {}

    std::string writeSheet(const Worksheet& sheet);

private:
    lxw_format* format(StyleId id);
    void writeColumns(lxw_worksheet* ws, const Worksheet& sheet);

    const Workbook& book_;
    lxw_workbook* out_;
    const std::function<void()>& eachRow_;
    std::unordered_map<StyleId, lxw_format*> formats_;
};

lxw_format* Writer::format(StyleId id)
{
    // Asked once per cell: the answer, none for the default look included,
    // is kept per look.
    auto it = formats_.find(id);
    if (it != formats_.end()) return it->second;
    const CellStyle& s = book_.styles().style(id);
    if (s == CellStyle{}) {
        formats_.emplace(id, nullptr);
        return nullptr;
    }
    lxw_format* f = workbook_add_format(out_);
    if (s.fontName != kDefaultFontName) format_set_font_name(f, s.fontName.c_str());
    if (s.fontSize != kDefaultFontSize) format_set_font_size(f, s.fontSize);
    if (s.fontColor != 0) format_set_font_color(f, Color(s.fontColor));
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (s.fill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, Color(*s.fill));
    }
    if (s.border) format_set_border(f, LXW_BORDER_THIN);
    switch (s.horizontal) {
    case HorizontalAlignment::Left:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
    case HorizontalAlignment::Center:
        format_set_align(f, LXW_ALIGN_CENTER);
        break;
    case HorizontalAlignment::Right:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
    case HorizontalAlignment::General:
        break;
    }
    switch (s.vertical) {
    case VerticalAlignment::Top:
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        break;
    case VerticalAlignment::Center:
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        break;
    case VerticalAlignment::Bottom:
        break;
    }
    if (s.wrap) format_set_text_wrap(f);
    if (s.shrinkToFit) format_set_shrink(f);
    if (!s.numberFormat.empty()) format_set_num_format(f, s.numberFormat.c_str());
    formats_.emplace(id, f);
    return f;
}

void Writer::writeColumns(lxw_worksheet* ws, const Worksheet& sheet)
{
    struct Look {
        std::optional<double> width;
        lxw_format* format = nullptr;
        bool operator==(const Look&) const = default;
    };
    auto lookOf = [&](int c) {
        Look look{sheet.sheetColumnWidth(), sheet.sheetStyle() == kDefaultStyle ? nullptr : format(sheet.sheetStyle())};
        auto it = sheet.columns().find(c);
        if (it != sheet.columns().end()) {
            if (it->second.width) look.width = it->second.width;
            if (it->second.style) look.format = format(*it->second.style);
        }
        return look;
    };
    // Neighbours that look alike share one span; without a sheet-wide look
    // only the columns set one by one need visiting.
    const bool sheetWide = sheet.sheetColumnWidth() || sheet.sheetStyle() != kDefaultStyle;
    auto addSpan = [&](int first, int last, const Look& look) {
        if (!look.width && !look.format) return;
        worksheet_set_column(ws, static_cast<lxw_col_t>(first - 1), static_cast<lxw_col_t>(last - 1),
                             look.width.value_or(LXW_DEF_COL_WIDTH), look.format);
    };
    if (!sheetWide) {
        for (const auto& [c, column] : sheet.columns()) addSpan(c, c, lookOf(c));
        return;
    }
    int first = 1;
    Look current = lookOf(1);
    for (int c = 2; c <= kMaxSheetColumns; ++c) {
        Look look = lookOf(c);
        if (look == current) continue;
        addSpan(first, c - 1, current);
        first = c;
        current = look;
    }
    addSpan(first, kMaxSheetColumns, current);
}

std::string Writer::writeSheet(const Worksheet& sheet)
{
    const std::string name = [&] {
        QString q = QString::fromUtf16(sheet.name().data(), static_cast<qsizetype>(sheet.name().size()));
        return q.toStdString();
    }();
    lxw_worksheet* ws = workbook_add_worksheet(out_, name.c_str());
    if (!ws) return "the sheet \"" + name + "\" cannot be added";

    writeColumns(ws, sheet);
    if (sheet.defaultRowHeight()) worksheet_set_default_row(ws, *sheet.defaultRowHeight(), LXW_FALSE);
    for (const auto& [r, height] : sheet.rowHeightsForFile()) {
        worksheet_set_row(ws, static_cast<lxw_row_t>(r - 1), height, nullptr);
    }

    const auto& merges = sheet.merges();
    auto styleAt = [&](int r, int c) {
        auto row = sheet.rows().find(r);
        if (row != sheet.rows().end()) {
            auto cell = row->second.find(c);
            if (cell != row->second.end()) return cell->second.style;
        }
        auto column = sheet.columns().find(c);
        if (column != sheet.columns().end() && column->second.style) return *column->second.style;
        return sheet.sheetStyle();
    };
    // Each merge with the format the library pads its area with.
    std::vector<std::pair<CellArea, lxw_format*>> byFirstRow;
    byFirstRow.reserve(merges.size());
    for (const CellArea& m : merges) {
        // A sheet of every pupil holds hundreds of thousands of merges.
        if (eachRow_ && byFirstRow.size() % 1024 == 0) eachRow_();
        lxw_format* f = format(styleAt(m.firstRow, m.firstCol));
        lxw_error e =
            worksheet_merge_range(ws, static_cast<lxw_row_t>(m.firstRow - 1), static_cast<lxw_col_t>(m.firstCol - 1),
                                  static_cast<lxw_row_t>(m.lastRow - 1), static_cast<lxw_col_t>(m.lastCol - 1), "", f);
        if (e != LXW_NO_ERROR) return std::string("a merge cannot be written: ") + lxw_strerror(e);
        byFirstRow.emplace_back(m, f);
    }
    // Merges by their first row, so each row checks only those over it.
    std::sort(byFirstRow.begin(), byFirstRow.end(),
              [](const auto& a, const auto& b) { return a.first.firstRow < b.first.firstRow; });
    std::size_t nextMerge = 0;
    std::vector<std::pair<CellArea, lxw_format*>> overRow;
    int lastColumn = 0; // of the cells written
    // The merge that hides the cell, if any.
    auto hidingMerge = [&](int r, int c) -> const std::pair<CellArea, lxw_format*>* {
        for (const auto& m : overRow) {
            const CellArea& a = m.first;
            if (a.firstCol <= c && c <= a.lastCol && (r != a.firstRow || c != a.firstCol)) return &m;
        }
        return nullptr;
    };

    for (const auto& [r, row] : sheet.rows()) {
        if (eachRow_) eachRow_();
        const auto wr = static_cast<lxw_row_t>(r - 1);
        while (nextMerge < byFirstRow.size() && byFirstRow[nextMerge].first.firstRow <= r) {
            overRow.push_back(byFirstRow[nextMerge++]);
        }
        std::erase_if(overRow, [rowNo = r](const auto& m) { return m.first.lastRow < rowNo; });
        if (!row.empty()) lastColumn = std::max(lastColumn, row.rbegin()->first);
        for (const auto& [c, cell] : row) {
            const auto wc = static_cast<lxw_col_t>(c - 1);
            lxw_format* f = format(cell.style);
            lxw_error e = LXW_NO_ERROR;
            // A cell under a merged area keeps only its format; the merge
            // already padded it with the merge's.
            const auto* hiding = overRow.empty() ? nullptr : hidingMerge(r, c);
            if (hiding != nullptr && hiding->second == f) continue;
            const bool hidden = hiding != nullptr;
            const auto* text = hidden ? nullptr : std::get_if<std::string>(&cell.value);
            const auto* i = hidden ? nullptr : std::get_if<std::int32_t>(&cell.value);
            const auto* d = hidden ? nullptr : std::get_if<double>(&cell.value);
            if (text) {
                e = worksheet_write_string(ws, wr, wc, CellTextForFile(*text).c_str(), f);
            } else if (i) {
                e = worksheet_write_number(ws, wr, wc, *i, f);
            } else if (d) {
                e = worksheet_write_number(ws, wr, wc, *d, f);
            } else {
                e = worksheet_write_blank(ws, wr, wc, f);
            }
            if (e != LXW_NO_ERROR) {
                return "the cell (" + std::to_string(r) + ", " + std::to_string(c) +
                       ") cannot be written: " + lxw_strerror(e);
            }
        }
    }

    TrimColumnFormats(ws, lastColumn);

    if (sheet.selectedRow() != 1 || sheet.selectedCol() != 1) {
        const auto sr = static_cast<lxw_row_t>(sheet.selectedRow() - 1);
        const auto sc = static_cast<lxw_col_t>(sheet.selectedCol() - 1);
        worksheet_set_selection(ws, sr, sc, sr, sc);
    }
    const PageMargins& m = sheet.margins();
    worksheet_set_margins(ws, m.left, m.right, m.top, m.bottom);
    const PageSetup& page = sheet.pageSetup();
    if (page.printArea) {
        const CellArea& a = *page.printArea;
        worksheet_print_area(ws, static_cast<lxw_row_t>(a.firstRow - 1), static_cast<lxw_col_t>(a.firstCol - 1),
                             static_cast<lxw_row_t>(a.lastRow - 1), static_cast<lxw_col_t>(a.lastCol - 1));
    }
    if (page.fitPagesWide > 0 || page.fitPagesTall > 0)
        worksheet_fit_to_pages(ws, static_cast<std::uint16_t>(page.fitPagesWide),
                               static_cast<std::uint16_t>(page.fitPagesTall));
    if (page.landscape) worksheet_set_landscape(ws);
    // Spans outside the sheet are left out rather than refused with the file.
    const auto inside = [](const std::optional<LineSpan>& t, int limit) {
        return t && t->first >= 1 && t->first <= t->last && t->last <= limit;
    };
    if (inside(page.titleRows, kMaxSheetRows))
        worksheet_repeat_rows(ws, static_cast<lxw_row_t>(page.titleRows->first - 1),
                              static_cast<lxw_row_t>(page.titleRows->last - 1));
    if (!page.rowBreaks.empty()) {
        // Zero ends the list; a spreadsheet keeps at most 1023.
        std::vector<lxw_row_t> breaks;
        for (const int r : page.rowBreaks)
            if (r > 1 && r <= kMaxSheetRows && breaks.size() < 1023) breaks.push_back(static_cast<lxw_row_t>(r - 1));
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
    }
    if (inside(page.titleColumns, kMaxSheetColumns))
        worksheet_repeat_columns(ws, static_cast<lxw_col_t>(page.titleColumns->first - 1),
                                 static_cast<lxw_col_t>(page.titleColumns->last - 1));
    worksheet_set_paper(ws, kPaperA4);

    for (const SheetPicture& p : sheet.pictures()) {
        lxw_image_options options{};
        options.x_scale = p.scale;
        options.y_scale = p.scale;
        // The library puts the picture in a temporary file first: a full
        // disk shows here, before the packing.
        errno = 0;
        lxw_error e = worksheet_insert_image_buffer_opt(
            ws, static_cast<lxw_row_t>(p.row - 1), static_cast<lxw_col_t>(p.col - 1),
            reinterpret_cast<const unsigned char*>(p.png.constData()), static_cast<size_t>(p.png.size()), &options);
        if (e != LXW_NO_ERROR) return std::string("a picture cannot be written: ") + WithSystemReason(e, errno);
    }
    return {};
}

// One file being written: the library's workbook, in a private folder
// beside the target until it is put in place.
class OpenBook {
public:
    explicit OpenBook(const std::filesystem::path& target) : target_(target), temp_(target)
    {
        if (!temp_.ok()) {
            error_ = "no temporary folder can be made: " + temp_.reason();
            return;
        }
        // The library prints numbers with the thread's locale.
        const CLocaleScope cLocale;
        lxw_workbook_options options{};
        tmpdir_ = temp_.folder();
        options.tmpdir = tmpdir_.data();
        out_ = workbook_new_opt(temp_.file().c_str(), &options);
        if (!out_) error_ = "the workbook cannot be started";
    }
    ~OpenBook()
    {
        if (out_) lxw_workbook_free(out_); // nothing is written; the folder goes with `temp_`
    }
    OpenBook(const OpenBook&) = delete;
    OpenBook& operator=(const OpenBook&) = delete;

    lxw_workbook* out() const { return out_; }
    // Why the workbook could not be started; empty when it was.
    const std::string& error() const { return error_; }
    FileWriteResult failure(const std::string& why) const { return {false, target_.string() + ": " + why}; }

    // Packs the file (a workbook without sheets gets one of the default
    // name) and puts it in place.
    FileWriteResult finish(const Workbook& book, const PackingRunner& packing)
    {
        std::string error;
        if (book.sheetCount() == 0) {
            const CLocaleScope cLocale;
            const std::string first = Utf16ToUtf8(book.defaultSheetName()) + "1";
            if (!workbook_add_worksheet(out_, first.c_str())) error = "the sheet cannot be added";
        }
        lxw_error closed = LXW_NO_ERROR;
        int system = 0;
        // Perhaps on another thread: the locale and errno are the thread's.
        const auto pack = [&] {
            const CLocaleScope cLocale;
            errno = 0;
            closed = workbook_close(std::exchange(out_, nullptr)); // frees the workbook in every case
            system = errno;
        };
        if (packing)
            packing(pack);
        else
            pack();
        if (error.empty() && closed != LXW_NO_ERROR) error = WithSystemReason(closed, system);
        if (!error.empty()) return failure(error);
        std::ifstream in(temp_.file(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return failure("the written workbook cannot be read back");
        FileWriteResult written = WriteWholeFile(target_, bytes);
        if (!written) return failure(written.error);
        return written;
    }

private:
    std::filesystem::path target_;
    PrivateTempFolder temp_;
    std::string tmpdir_;
    lxw_workbook* out_ = nullptr;
    std::string error_;
};

} // namespace

FileWriteResult Workbook::save(const std::filesystem::path& path, const std::function<void()>& eachRow,
                               const PackingRunner& packing) const
{
    OpenBook file(path);
    if (!file.error().empty()) return file.failure(file.error());
    Writer writer(*this, file.out(), eachRow);
    {
        const CLocaleScope cLocale;
        for (std::size_t i = 0; i < sheetCount(); ++i)
            if (std::string error = writer.writeSheet(sheet(i)); !error.empty()) return file.failure(error);
    }
    return file.finish(*this, packing);
}

struct Workbook::Stream {
    Stream(const Workbook& book, const std::filesystem::path& path, std::function<void(Worksheet&)> finish,
           std::function<void()> row, PackingRunner pack)
        : file(path), finishing(std::move(finish)), eachRow(std::move(row)), packing(std::move(pack)),
          writer(book, file.out(), eachRow)
    {}

    OpenBook file;
    std::function<void(Worksheet&)> finishing;
    std::function<void()> eachRow;
    PackingRunner packing;
    Writer writer;           // after what it refers to
    std::size_t written = 0; // sheets
};

void Workbook::StreamEnd::operator()(Stream* stream) const { delete stream; }

void Workbook::writeAsAdded(const std::filesystem::path& path, std::function<void(Worksheet&)> finishing,
                            std::function<void()> eachRow, PackingRunner packing)
{
    if (stream_ || !sheets_.empty()) throw WorkbookError("the workbook has begun already");
    std::unique_ptr<Stream, StreamEnd> stream(
        new Stream(*this, path, std::move(finishing), std::move(eachRow), std::move(packing)));
    if (!stream->file.error().empty()) throw WorkbookError(path.string() + ": " + stream->file.error());
    stream_ = std::move(stream);
}

void Workbook::writeWaitingSheets()
{
    Stream& s = *stream_;
    for (; s.written < sheets_.size(); ++s.written) {
        Worksheet& sheet = *sheets_[s.written];
        if (s.finishing) s.finishing(sheet);
        std::string error;
        {
            const CLocaleScope cLocale;
            error = s.writer.writeSheet(sheet);
        }
        if (!error.empty()) throw WorkbookError(s.file.failure(error).error);
        sheet.release();
    }
}

FileWriteResult Workbook::finishWriting()
{
    if (!stream_) return {false, "the workbook is not being written"};
    writeWaitingSheets();
    const std::unique_ptr<Stream, StreamEnd> stream = std::move(stream_);
    return stream->file.finish(*this, stream->packing);
}

} // namespace zembrik
