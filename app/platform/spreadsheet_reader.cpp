/*
 * Loads a file into one string and hands it to the byte-level entry, which compares the head with
 * two signatures and forwards the bytes to OpenXlsx or OpenXls. A refusal returns a null reader
 * and an error that starts with the input's name.
 */
#include "platform/spreadsheet_reader.h"

#include "platform/spreadsheet_formats.h"

#include <fstream>
#include <iterator>

namespace zembrik {

namespace {

constexpr std::string_view kZipMagic{"PK\x03\x04", 4};
constexpr std::string_view kOleMagic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

// A password-protected .xlsx is an OLE file with these streams, not a zip.
bool IsEncryptedPackage(std::string_view bytes)
{
    // Each letter is followed by a zero byte, because OLE directories store names as UTF-16LE; the
    // 14 letters give a 28-byte pattern, built once.
    static const std::string kStream = [] {
        std::string s;
        for (char c : std::string_view("EncryptionInfo")) {
            s += c;
            s += '\0';
        }
        return s;
    }();
    return bytes.find(kStream) != std::string_view::npos;
}

} // namespace

SpreadsheetOpenResult OpenSpreadsheetBytes(std::string bytes, const std::string& name)
{
    if (bytes.size() > kMaxSpreadsheetFileBytes) return {nullptr, name + ": too large"};
    // substr clamps to the data, so an empty or two-byte input matches neither signature and ends
    // as not a workbook.
    std::string_view head(bytes);
    if (head.substr(0, kZipMagic.size()) == kZipMagic) return OpenXlsx(std::move(bytes), name);
    if (head.substr(0, kOleMagic.size()) == kOleMagic) {
        if (IsEncryptedPackage(bytes)) return {nullptr, name + ": password-protected"};
        return OpenXls(bytes, name);
    }
    return {nullptr, name + ": not a workbook"};
}

SpreadsheetOpenResult OpenSpreadsheet(const std::filesystem::path& path)
{
    const std::string name = path.string();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return {nullptr, name + ": cannot be opened (" + ec.message() + ")"};
    // Checked before the read, so an oversized file is not loaded.
    if (size > kMaxSpreadsheetFileBytes) return {nullptr, name + ": too large"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, name + ": cannot be opened"};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {nullptr, name + ": cannot be read"};
    return OpenSpreadsheetBytes(std::move(bytes), name);
}

} // namespace zembrik
