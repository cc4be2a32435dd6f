/*
 * Unpacks named parts of a zip archive held in memory and turns the relative targets found in such
 * parts into part names. A successful open comes before streaming, since it sets the archive
 * handle that the other methods share. The unpacking happens in stream, in pieces of up to 64 KiB;
 * read is stream with a sink that appends to a string. Failures come back as text, and an empty
 * string means success.
 */
#include "platform/xlsx_package.h"

#include <zip.h>

#include <vector>

namespace zembrik {

XlsxPackage::~XlsxPackage()
{
    if (archive_) zip_discard(archive_);
}

std::string XlsxPackage::open(std::string_view bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of the buffer with the caller, so libzip does not free these bytes.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return "not a workbook (no zip package)";
    }
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
        // The code has to be taken before zip_error_fini. The source is freed here because only a
        // successful open hands it over to the archive.
        const int code = zip_error_code_zip(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        if (code == ZIP_ER_NOZIP) {
            // It starts like a zip but its directory is not there: cut short.
            return bytes.substr(0, 2) == "PK" ? "damaged (the zip package is incomplete)"
                                              : "not a workbook (no zip package)";
        }
        return "damaged (the zip package cannot be read)";
    }
    zip_error_fini(&error);
    return {};
}

bool XlsxPackage::has(const std::string& part) const
{
    return archive_ && zip_name_locate(archive_, part.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::string XlsxPackage::stream(const std::string& part, const std::function<bool(const char*, std::size_t)>& sink,
                                std::size_t maxBytes) const
{
    zip_int64_t index = zip_name_locate(archive_, part.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return part + ": missing";
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        return part + ": password-protected";
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(archive_));
        if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD) return part + ": password-protected";
        return part + ": damaged (cannot be unpacked)";
    }
    std::vector<char> buffer(std::size_t{64} * 1024);
    std::size_t total = 0;
    std::string error;
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            error = part + ": damaged (cannot be unpacked)";
            break;
        }
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
        // Counts the bytes really unpacked, not the size the zip directory gives, and tests before
        // the sink is called, so the sink never receives more than maxBytes in total.
        if (total > maxBytes) {
            error = part + ": too large when unpacked";
            break;
        }
        // A sink that stops early is no error here: the result stays empty, and the caller must
        // keep its own record of why it stopped.
        if (!sink(buffer.data(), static_cast<std::size_t>(n))) break;
    }
    zip_fclose(file);
    return error;
}

std::string XlsxPackage::read(const std::string& part, std::string& out, std::size_t maxBytes) const
{
    out.clear();
    return stream(
        part,
        [&out](const char* data, std::size_t size) {
            out.append(data, size);
            return true;
        },
        maxBytes);
}

// Folders are pushed and popped piece by piece: "../media/a.png" named by
// "xl/worksheets/sheet1.xml" pushes xl and worksheets, drops worksheets again, and ends as
// "xl/media/a.png". A leading slash means the target starts at the package root.
std::string ResolvePartTarget(std::string_view sourcePart, std::string_view target)
{
    std::string path;
    if (!target.empty() && target.front() == '/') {
        path = std::string(target.substr(1));
    } else {
        auto slash = sourcePart.rfind('/');
        path = slash == std::string_view::npos ? std::string() : std::string(sourcePart.substr(0, slash + 1));
        path += target;
    }
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t next = path.find('/', at);
        if (next == std::string::npos) next = path.size();
        std::string piece = path.substr(at, next - at);
        if (piece == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(std::move(piece));
        }
        at = next + 1;
    }
    std::string resolved;
    for (const auto& p : parts) {
        if (!resolved.empty()) resolved += '/';
        resolved += p;
    }
    return resolved;
}

} // namespace zembrik
