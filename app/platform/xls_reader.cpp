// .xls reading through FreeXL. FreeXL 1.0.6 reads past its buffers on some
// broken files (found by fuzzing), so it runs in a child process that hands
// the cells back over a pipe; a crash there is a damaged file, not ours.
// FreeXL exposes no active sheet, so the first sheet counts as active.

#include "model/utf.h"
#include "platform/spreadsheet_formats.h"
#include "platform/xls_formulas.h"

#include <freexl.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace zembrik {

namespace {

// Covers the child's whole run, parsing included, not a single read.
constexpr int kReadTimeoutMs = 60000;
constexpr std::size_t kMaxTransferBytes = 512u << 20;

// One sheet as it crosses the pipe. When `error` is set, ReadBook has emptied the cells and the
// extent, so a sheet is either read in full or not at all.
struct XlsSheet {
    std::string name; // UTF-8
    std::string error;
    SheetExtent extent;
    std::vector<std::pair<std::uint64_t, ReadCell>> cells; // (row << 16 | col, cell), non-empty ones
};

// `error` concerns the whole workbook and makes OpenXls fail; a fault in one sheet goes into that
// sheet's own `error`.
struct XlsBook {
    std::string error;
    std::vector<XlsSheet> sheets;
};

// Columns end at 256 and so stay within the low 16 bits: row 2, column 3 gives 2 * 65536 + 3 =
// 131075. The child makes its keys here and the parent looks cells up by them, so both sides
// depend on this layout.
std::uint64_t Key(int row, int col) { return static_cast<std::uint64_t>(row) << 16 | static_cast<std::uint32_t>(col); }

std::string FreeXlError(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return "too large";
    case FREEXL_FILE_NOT_FOUND:
        return "cannot be opened";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "not a workbook (no workbook stream)";
    default:
        return "damaged (FreeXL error " + std::to_string(code) + ")";
    }
}

// Fills `sheet` as it goes and returns the reason for a failure, or an empty string. Cells added
// before a failure are still there on return; ReadBook clears them.
std::string ReadSheet(const void* handle, unsigned short index, XlsSheet& sheet)
{
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK) return "damaged (cannot be selected)";
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) return "damaged (no dimensions)";
    if (rows > 65536 || cols > 256) return "an extent beyond the sheet's limits";
    // Counts the whole rectangle, empty cells included, because the loops below visit each of
    // them.
    if (static_cast<std::size_t>(rows) * cols > kMaxSpreadsheetCells) return "too many cells";
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) return "damaged (a cell)";
            ReadCell out;
            switch (value.type) {
            case FREEXL_CELL_NULL:
                continue;
            case FREEXL_CELL_INT:
                out.kind = ReadCell::Kind::Number;
                out.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                out.kind = ReadCell::Kind::Number;
                out.number = value.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                out.kind = ReadCell::Kind::Text;
                // A text cell without a string stays a text cell, with empty text.
                out.text = Utf8ToUtf16(value.value.text_value ? value.value.text_value : "");
                break;
            default:
                out.kind = ReadCell::Kind::Other;
                break; // dates, times
            }
            const int row = static_cast<int>(r) + 1;
            const int col = static_cast<int>(c) + 1;
            sheet.cells.emplace_back(Key(row, col), std::move(out));
            // The extent follows the cells that hold something, not FreeXL's dimensions: with 100
            // rows declared and the last filled cell in row 12, it is 12.
            sheet.extent.rows = std::max(sheet.extent.rows, row);
            sheet.extent.cols = std::max(sheet.extent.cols, col);
        }
    }
    return {};
}

// What the child process does.
XlsBook ReadBook(const std::string& path)
{
    XlsBook book;
    const void* handle = nullptr;
    int rc = freexl_open(path.c_str(), &handle);
    // Used on the failure path too, since a failed open may still have set the handle.
    auto close = [&] {
        if (handle) freexl_close(handle);
    };
    if (rc != FREEXL_OK) {
        close();
        book.error = FreeXlError(rc);
        return book;
    }
    // FreeXL reports success without a handle for some broken files.
    if (!handle) {
        book.error = "damaged (no workbook could be read)";
        return book;
    }
    unsigned int value = 0;
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value == FREEXL_BIFF_OBFUSCATED) {
        book.error = "password-protected";
    } else if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
        book.error = "no worksheet";
    }
    // An error found above skips the loop. The cap of 4096 also keeps the 16-bit `i` from wrapping
    // when `count` is large.
    for (unsigned short i = 0; book.error.empty() && i < count && i < 4096; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, i, &name) != FREEXL_OK) {
            book.error = "damaged (a sheet name)";
            break;
        }
        XlsSheet sheet;
        sheet.name = name ? name : "";
        // A sheet that cannot be read keeps its place in the list with its error, and the sheets
        // after it are still read.
        sheet.error = ReadSheet(handle, i, sheet);
        if (!sheet.error.empty()) {
            sheet.cells.clear();
            sheet.extent = {};
        }
        book.sheets.push_back(std::move(sheet));
    }
    close();
    return book;
}

// ---- the hand-over between the processes ----

class Out {
public:
    void u32(std::uint32_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void f64(double v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void u64(std::uint64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void text(std::string_view s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes_.append(s);
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads what Out wrote, in the same order. A false return means the bytes ran out; the position
// may then lie between two fields, so the caller has to give up.
class In {
public:
    explicit In(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    bool get(T& v)
    {
        // `at_` never passes the end, so the subtraction cannot wrap, whereas adding a large
        // length to `at_` might.
        if (bytes_.size() - at_ < sizeof v) return false;
        // Fields follow each other without padding, so the value may be unaligned and has to be
        // copied out.
        std::memcpy(&v, bytes_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool text(std::string& s)
    {
        std::uint32_t n = 0;
        if (!get(n) || bytes_.size() - at_ < n) return false;
        s.assign(bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool done() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The order of the fields here is the contract with Deserialize: a change on one side needs the
// same change on the other.
std::string Serialize(const XlsBook& book)
{
    Out out;
    out.text(book.error);
    out.u32(static_cast<std::uint32_t>(book.sheets.size()));
    for (const auto& sheet : book.sheets) {
        out.text(sheet.name);
        out.text(sheet.error);
        out.u32(static_cast<std::uint32_t>(sheet.extent.rows));
        out.u32(static_cast<std::uint32_t>(sheet.extent.cols));
        out.u32(static_cast<std::uint32_t>(sheet.cells.size()));
        for (const auto& [key, cell] : sheet.cells) {
            out.u64(key);
            out.u32(static_cast<std::uint32_t>(cell.kind));
            out.f64(cell.number);
            out.text(Utf16ToUtf8(cell.text));
        }
    }
    return out.bytes();
}

// Checks the child's output instead of relying on it, as a damaged file may have upset the child's
// memory without a crash. On false, `book` may be partly filled and must not be used.
bool Deserialize(std::string_view bytes, XlsBook& book)
{
    In in(bytes);
    std::uint32_t sheets = 0;
    if (!in.text(book.error) || !in.get(sheets)) return false;
    // The sheet count needs no limit of its own: each sheet takes at least 20 bytes, so a count
    // that is too high soon runs out of input.
    for (std::uint32_t s = 0; s < sheets; ++s) {
        XlsSheet sheet;
        std::uint32_t rows = 0, cols = 0, cells = 0;
        if (!in.text(sheet.name) || !in.text(sheet.error) || !in.get(rows) || !in.get(cols) || !in.get(cells)) {
            return false;
        }
        if (rows > 65536 || cols > 256 || cells > kMaxSpreadsheetCells) return false;
        sheet.extent = {static_cast<int>(rows), static_cast<int>(cols)};
        for (std::uint32_t c = 0; c < cells; ++c) {
            std::uint64_t key = 0;
            std::uint32_t kind = 0;
            ReadCell cell;
            std::string text;
            if (!in.get(key) || !in.get(kind) || !in.get(cell.number) || !in.text(text)) return false;
            // Has to come before the cast. Other is taken as the highest kind, so a kind added
            // after it would be refused here.
            if (kind > static_cast<std::uint32_t>(ReadCell::Kind::Other)) return false;
            cell.kind = static_cast<ReadCell::Kind>(kind);
            cell.text = Utf8ToUtf16(text);
            sheet.cells.emplace_back(key, std::move(cell));
        }
        book.sheets.push_back(std::move(sheet));
    }
    // Bytes left over count as a failure too, since the two sides then disagree about the layout.
    return in.done();
}

// A write may take only part of the bytes, as is usual with a pipe, so it goes on with the rest
// until nothing is left.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Runs ReadBook in a child process. Empty on success, else why not.
std::string ReadBookIsolated(const std::string& path, XlsBook& book)
{
    int pipes[2];
    if (::pipe2(pipes, O_CLOEXEC) != 0) return "no pipe for the reader";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipes[0]);
        ::close(pipes[1]);
        return "no process for the reader";
    }
    if (child == 0) {
        ::close(pipes[0]);
        // The child must not return from this function: it would run the caller's code a second
        // time and delete the temporary file through its copy of TempCopy. _exit also skips the
        // exit handlers and buffered output inherited from the parent.
        const bool ok = WriteAll(pipes[1], Serialize(ReadBook(path)));
        ::_exit(ok ? 0 : 1);
    }
    ::close(pipes[1]);
    // The parent has to give up its own write end before reading. While it held that end open, the
    // read below would never report the end of the data.
    std::string bytes;
    std::string error;
    // One deadline for the whole transfer: a child that sends something after 59 seconds has one
    // second left, however often it writes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    char buffer[64 * 1024];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{pipes[0], POLLIN, 0};
        // With no time left poll is not called, and the 0 is handled like a timeout.
        int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            error = "damaged (the reader did not finish)";
            break;
        }
        ssize_t n = ::read(pipes[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // 0 is the end of the data. Whether the data is complete is decided below, by the exit
        // status and Deserialize.
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxTransferBytes) {
            error = "too large";
            break;
        }
    }
    ::close(pipes[0]);
    // Has to come before waitpid, which would otherwise wait for a child that hangs or is stuck on
    // a full pipe.
    if (!error.empty()) ::kill(child, SIGKILL);
    int status = 0;
    // Collects the child on each path, so that no zombie stays behind.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (!error.empty()) return error;
    // A crash ends the child by a signal, so WIFEXITED is false; a failed write gives exit code 1.
    // Both are reported as a damaged file.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "damaged (the reader failed on it)";
    if (!Deserialize(bytes, book)) return "damaged (the reader failed on it)";
    return {};
}

// Puts the workbook's bytes into a file, because freexl_open takes a path. The file exists as long
// as the object does, so the object has to outlive the reading.
class TempCopy {
public:
    // Empty on success.
    std::string write(const std::string& bytes)
    {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
        if (ec) folder = "/tmp";
        path_ = (folder / "zembrik-xls-XXXXXX").string();
        // Replaces the X's in `path_` with the name it chose and creates the file in the same
        // step, so the name cannot already be in use.
        int fd = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd < 0) {
            // An empty path tells the destructor that there is no file to delete. After a failed
            // write the path stays, and the partial file is removed.
            path_.clear();
            return "no temporary file can be made";
        }
        const bool ok = WriteAll(fd, bytes);
        ::close(fd);
        return ok ? std::string() : "the temporary file cannot be written";
    }
    ~TempCopy()
    {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Serves the sheets from memory: the constructor moves the cells out of the book and merges in the
// formula cells, after which neither the file nor FreeXL is needed.
class XlsReader final : public SpreadsheetReader {
public:
    XlsReader(XlsBook&& book, std::string name, const std::vector<XlsSheetFormulas>& formulas) : name_(std::move(name))
    {
        for (auto& s : book.sheets) {
            Sheet sheet;
            sheet.name = Utf8ToUtf16(s.name);
            if (!s.error.empty())
                sheet.error = name_ + ": sheet " + std::to_string(sheets_.size() + 1) + ": " + s.error;
            sheet.extent = s.extent;
            for (auto& [key, cell] : s.cells) sheet.cells.emplace(key, std::move(cell));
            // FreeXL gives a formula's cell as empty: it is marked, so that
            // an import names it instead of reading nothing.
            const std::size_t index = sheets_.size();
            // The name decides first. It can differ between the two sources, as SheetName widens
            // 8-bit characters one by one, so position serves instead, but only when both lists
            // are equally long. If several entries share the name, the last one is taken.
            const XlsSheetFormulas* found = nullptr;
            for (const XlsSheetFormulas& f : formulas)
                if (f.name == sheet.name) found = &f;
            if (found == nullptr && formulas.size() == book.sheets.size()) found = &formulas[index];
            if (found != nullptr && s.error.empty())
                for (const auto& [row, col] : found->cells) {
                    // A column past 256 comes from a broken record. Column 65536 would even reach
                    // into the row bits of the key.
                    if (row > 65536 || col > 256) continue;
                    // Adds an empty cell where there is none. A cell for which FreeXL gave a value
                    // keeps it and is not marked.
                    ReadCell& cell = sheet.cells[Key(row, col)];
                    if (cell.kind != ReadCell::Kind::Empty) continue;
                    cell.kind = ReadCell::Kind::Other;
                    cell.formula = true;
                    // A formula may lie outside the cells that hold values: with an extent of 3 by
                    // 2, one at row 5, column 4 makes it 5 by 4.
                    sheet.extent.rows = std::max(sheet.extent.rows, row);
                    sheet.extent.cols = std::max(sheet.extent.cols, col);
                }
            sheets_.push_back(std::move(sheet));
        }
    }

    int sheetCount() const override { return static_cast<int>(sheets_.size()); }
    std::u16string sheetName(int index) const override
    {
        return valid(index) ? sheets_[static_cast<std::size_t>(index)].name : std::u16string();
    }
    int activeSheet() const override { return 0; }
    // Nothing is loaded here; it returns the error stored for the sheet, empty when the sheet was
    // read.
    std::string openSheet(int index) override
    {
        if (!valid(index)) return name_ + ": no sheet " + std::to_string(index);
        return sheets_[static_cast<std::size_t>(index)].error;
    }
    SheetExtent extent(int sheet) override
    {
        return valid(sheet) ? sheets_[static_cast<std::size_t>(sheet)].extent : SheetExtent{};
    }
    ReadCell cell(int sheet, int row, int col) override
    {
        // Checked before the key is made, as a value out of range could give the key of another
        // cell.
        if (!valid(sheet) || row < 1 || col < 1 || row > 65536 || col > 256) return {};
        const auto& cells = sheets_[static_cast<std::size_t>(sheet)].cells;
        auto it = cells.find(Key(row, col));
        return it == cells.end() ? ReadCell{} : it->second;
    }

private:
    struct Sheet {
        std::u16string name;
        std::string error;
        SheetExtent extent;
        std::unordered_map<std::uint64_t, ReadCell> cells;
    };

    bool valid(int index) const { return index >= 0 && index < sheetCount(); }

    std::string name_;
    std::vector<Sheet> sheets_;
};

} // namespace

// Returns either a reader or a message that begins with `name`. Failures of the temporary file, of
// the child process and of the workbook itself are told apart in that order; a sheet's own error
// does not stop the opening and comes out through openSheet.
SpreadsheetOpenResult OpenXls(const std::string& bytes, const std::string& name)
{
    TempCopy copy;
    if (std::string error = copy.write(bytes); !error.empty()) return {nullptr, name + ": " + error};
    XlsBook book;
    if (std::string error = ReadBookIsolated(copy.path(), book); !error.empty()) return {nullptr, name + ": " + error};
    if (!book.error.empty()) return {nullptr, name + ": " + book.error};
    // The formula search works on the original bytes in this process, not in the child. If it
    // finds nothing, the workbook still opens, only without marked cells.
    return {std::make_unique<XlsReader>(std::move(book), name, XlsFormulaCells(bytes)), {}};
}

} // namespace zembrik
