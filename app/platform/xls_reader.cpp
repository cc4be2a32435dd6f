// .xls reading through FreeXL. The format has no notion of the active sheet
// that FreeXL exposes, so the first sheet counts as active.

#include "model/utf.h"
#include "platform/spreadsheet_formats.h"

#include <freexl.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace zembrik {

namespace {

class TempCopy {
public:
    // Empty on success.
    std::string write(const std::string& bytes)
    {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
        if (ec) folder = "/tmp";
        path_ = (folder / "zembrik-xls-XXXXXX").string();
        int fd = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd < 0) {
            path_.clear();
            return "no temporary file can be made";
        }
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                ::close(fd);
                return "the temporary file cannot be written";
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(fd);
        return {};
    }
    ~TempCopy()
    {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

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

class XlsReader final : public SpreadsheetReader {
public:
    ~XlsReader() override
    {
        if (handle_) freexl_close(handle_);
    }

    std::string load(const std::string& path, const std::string& name)
    {
        name_ = name;
        int rc = freexl_open(path.c_str(), &handle_);
        if (rc != FREEXL_OK) return FreeXlError(rc); // the handle is still closed by the destructor
        unsigned int value = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK && value == FREEXL_BIFF_OBFUSCATED) {
            return "password-protected";
        }
        unsigned int count = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
            return "no worksheet";
        }
        for (unsigned short i = 0; i < count && i < 4096; ++i) {
            const char* sheetName = nullptr;
            if (freexl_get_worksheet_name(handle_, i, &sheetName) != FREEXL_OK) return "damaged (a sheet name)";
            Sheet sheet;
            sheet.name = utf8ToUtf16(sheetName ? sheetName : "");
            sheets_.push_back(std::move(sheet));
        }
        return {};
    }

    int sheetCount() const override { return static_cast<int>(sheets_.size()); }
    std::u16string sheetName(int index) const override
    {
        return valid(index) ? sheets_[static_cast<std::size_t>(index)].name : std::u16string();
    }
    int activeSheet() const override { return 0; }

    std::string openSheet(int index) override
    {
        if (!valid(index)) return name_ + ": no sheet " + std::to_string(index);
        Sheet& sheet = sheets_[static_cast<std::size_t>(index)];
        if (sheet.opened) return sheet.error;
        sheet.opened = true;
        std::string error = readSheet(static_cast<unsigned short>(index), sheet);
        if (!error.empty()) {
            sheet.cells.clear();
            sheet.extent = {};
            sheet.error = name_ + ": sheet " + std::to_string(index + 1) + ": " + error;
        }
        return sheet.error;
    }

    SheetExtent extent(int sheet) override
    {
        if (!valid(sheet)) return {};
        openSheet(sheet);
        return sheets_[static_cast<std::size_t>(sheet)].extent;
    }

    ReadCell cell(int sheet, int row, int col) override
    {
        if (!valid(sheet)) return {};
        openSheet(sheet);
        const Sheet& s = sheets_[static_cast<std::size_t>(sheet)];
        if (row < 1 || col < 1 || row > s.extent.rows || col > s.extent.cols) return {};
        return s.cells[static_cast<std::size_t>(row - 1) * s.gridCols + static_cast<std::size_t>(col - 1)];
    }

private:
    struct Sheet {
        std::u16string name;
        std::vector<ReadCell> cells; // row by row, gridCols to a row
        std::size_t gridCols = 0;
        SheetExtent extent;
        bool opened = false;
        std::string error;
    };

    bool valid(int index) const { return index >= 0 && index < sheetCount(); }

    std::string readSheet(unsigned short index, Sheet& sheet)
    {
        if (freexl_select_active_worksheet(handle_, index) != FREEXL_OK) return "damaged (cannot be selected)";
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK) return "damaged (no dimensions)";
        if (rows > 65536 || cols > 256) return "an extent beyond the sheet's limits";
        if (static_cast<std::size_t>(rows) * cols > kMaxSpreadsheetCells) return "too many cells";
        sheet.cells.assign(static_cast<std::size_t>(rows) * cols, ReadCell{});
        SheetExtent used;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle_, r, c, &value) != FREEXL_OK) return "damaged (a cell)";
                ReadCell& out = sheet.cells[static_cast<std::size_t>(r) * cols + c];
                switch (value.type) {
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
                    out.text = utf8ToUtf16(value.value.text_value ? value.value.text_value : "");
                    break;
                case FREEXL_CELL_NULL:
                    break;
                default:
                    out.kind = ReadCell::Kind::Other;
                    break;
                }
                if (out.kind != ReadCell::Kind::Empty) {
                    used.rows = std::max(used.rows, static_cast<int>(r) + 1);
                    used.cols = std::max(used.cols, static_cast<int>(c) + 1);
                }
            }
        }
        sheet.gridCols = cols;
        sheet.extent = used;
        return {};
    }

    const void* handle_ = nullptr;
    std::string name_;
    std::vector<Sheet> sheets_;
};

} // namespace

SpreadsheetOpenResult OpenXls(std::string bytes, const std::string& name)
{
    TempCopy copy;
    if (std::string error = copy.write(bytes); !error.empty()) return {nullptr, name + ": " + error};
    auto reader = std::make_unique<XlsReader>();
    if (std::string error = reader->load(copy.path(), name); !error.empty()) return {nullptr, name + ": " + error};
    return {std::move(reader), {}};
}

} // namespace zembrik
