/*
 * Prints a report page into a PDF in a temporary folder, then runs command-line PDF tools on the
 * file and parses their text output into words with boxes, page sizes and a picture count.
 * PrintToPdf drives the print and hands the file to ReadPrintedPdf, whose words the PrintedPdf
 * queries then search. A tool that gives no output leaves no words, pages or pictures rather than
 * raising an error.
 */
#include "print_probe.h"

#include "reports/report_printing_run.h"

#include "model/number_text.h"
#include "model/utf.h"

#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace zembrik {

namespace {

// Returns the command's standard output. The exit status is dropped, so a failed command looks
// like one that printed nothing.
std::string Run(const std::string& command)
{
    std::string out;
    // The tools print numbers as the locale does.
    if (FILE* p = popen(("LC_ALL=C.UTF-8 " + command).c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// pdftotext writes a decimal point whatever the locale: read it so.
double Attribute(const std::string& line, const std::string& name)
{
    const std::size_t at = line.find(name + "=\"");
    // Skips the name, the equals sign and the opening quote: for xMin="72.5" parsing starts 6
    // characters in, at the 7. A missing attribute gives 0.
    return at == std::string::npos ? 0 : ParseDoubleLenient(std::string_view(line).substr(at + name.size() + 2));
}

std::string Unescape(std::string s)
{
    // The ampersand comes last, so that "&amp;lt;" ends as the text "&lt;" and is not decoded a
    // second time into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
            s.replace(at, std::string(from).size(), to);
    return s;
}

} // namespace

bool PrintedPdf::shows(const std::u16string& caption) const
{
    std::istringstream tokens(Utf16ToUtf8(caption));
    std::string token;
    bool any = false;
    while (tokens >> token) {
        any = true;
        // Tokens are looked for one by one, as parts of words and on any page, so their order and
        // closeness are not tested. Half a point of overhang is allowed for rounding.
        const bool found = std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
            return w.text.find(token) != std::string::npos && w.xMax <= pageWidth + 0.5;
        });
        if (!found) return false;
    }
    // A blank caption has no tokens and counts as not shown.
    return any;
}

double PrintedPdf::rightmost() const
{
    double r = 0;
    for (const PdfWord& w : words) r = std::max(r, w.xMax);
    return r;
}

std::u16string RightmostCaption(const FrameModel& frame)
{
    const GridModel* right = nullptr;
    // With equal right edges the earlier grid stays chosen.
    for (const GridModel& g : frame.grids)
        if (g.visible && (right == nullptr || g.x + g.w > right->x + right->w)) right = &g;
    if (right == nullptr) return {};
    for (int c = right->colCount() - 1; c >= 0; --c)
        if (!right->text(c, 0).empty()) return std::u16string(right->text(c, 0));
    return {};
}

PrintedPdf ReadPrintedPdf(const std::filesystem::path& file)
{
    PrintedPdf out;
    if (!std::filesystem::exists(file)) return out;
    out.message = 0;
    out.bytes = std::filesystem::file_size(file);
    std::istringstream html(Run("pdftotext -enc UTF-8 -bbox '" + file.string() + "' - 2>/dev/null"));
    std::string line;
    while (std::getline(html, line)) {
        if (line.find("<page ") != std::string::npos) {
            // A page's line comes before its words, so the running count is their page number,
            // from 1. The size kept at the end is the last page's.
            ++out.pages;
            out.pageWidth = Attribute(line, "width");
            out.pageHeight = Attribute(line, "height");
            continue;
        }
        const std::size_t open = line.find("<word ");
        if (open == std::string::npos) continue;
        const std::size_t start = line.find('>', open) + 1;
        const std::size_t end = line.find("</word>", start);
        out.words.push_back({Unescape(line.substr(start, end - start)), Attribute(line, "xMin"),
                             Attribute(line, "xMax"), Attribute(line, "yMin"), Attribute(line, "yMax"), out.pages,
                             Attribute(line, "yMax") - Attribute(line, "yMin")});
    }
    return out;
}

int PdfImageCount(const std::filesystem::path& file)
{
    std::istringstream list(Run("pdfimages -list '" + file.string() + "' 2>/dev/null"));
    int images = 0;
    // Counts the rows whose type column says image; soft masks are listed under another type and
    // stay out.
    for (std::string line; std::getline(list, line);)
        if (line.find(" image ") != std::string::npos) ++images;
    return images;
}

PrintedPdf PrintToPdf(const ReportPage& page, int kind, int evaluation, int paper)
{
    PrintedPdf out;
    // The folder is deleted on return, so the file must be read and copied before then.
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "printed.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    printer.setResolution(300);
    printer.setPageSize(QPageSize(paper < 0 ? QPageSize::A4 : static_cast<QPageSize::PageSizeId>(paper)));
    const PrintRoutine& routine = *PrintRoutineOf(kind, evaluation);
    // The orientation is settled before printing starts, from the same frames and paper.
    out.landscape = WantsLandscape(printer, PrintFramesOf(page), routine);
    printer.setPageOrientation(out.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    out.message = PrintPageOnPrinter(printer, page, routine, 1, [](int) {});
    if (out.message != 0 || !std::filesystem::exists(file)) return out;
    out.bytes = std::filesystem::file_size(file);
    // For a look by eye: ZEMBRIK_KEEP_PRINTS names a folder the PDF is copied to.
    if (const char* keep = std::getenv("ZEMBRIK_KEEP_PRINTS"); keep != nullptr && *keep != 0) {
        // Numbers the copies across the whole process, as in kind4_1.pdf, then kind11_2.pdf; a
        // later run overwrites them. A failed copy leaves the result unchanged.
        static int printed = 0;
        std::error_code ec;
        std::filesystem::copy_file(file,
                                   std::filesystem::path(keep) /
                                       ("kind" + std::to_string(kind) + "_" + std::to_string(++printed) + ".pdf"),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    // Copied field by field to keep the message and orientation of this print, which the file
    // reader does not know.
    const PrintedPdf read = ReadPrintedPdf(file);
    out.pageWidth = read.pageWidth;
    out.pageHeight = read.pageHeight;
    out.pages = read.pages;
    out.words = read.words;
    return out;
}

} // namespace zembrik
