/*
 * Lets tests read a report in two forms: as render tables in memory and as a finished PDF file.
 * For the first, Collect walks a cell and the text and table lookups build on it; for the second,
 * Run calls the pdftotext and pdfinfo command-line tools and their output is parsed. Helpers for
 * bands put back together a wide table that was split into several narrower ones.
 */
#include "app/support/pdf_probe.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zembrik::test {

namespace {

// Goes into nested cells but not into the tables it finds, so text inside a table is not among the
// runs. Nested cells are visited before the cell's own items, which puts their tables first. The
// runs are pointers into the cell, which must outlive them.
void Collect(const pdf::RenderCell& cell, std::vector<const pdf::TextRun*>& runs,
             std::vector<std::shared_ptr<pdf::RenderTable>>& tables)
{
    for (const auto& block : cell.blocks()) {
        if (const auto* text = std::get_if<pdf::TextBlock>(&block))
            for (const pdf::TextRun& r : text->runs) runs.push_back(&r);
        else
            Collect(*std::get<std::unique_ptr<pdf::RenderCell>>(block), runs, tables);
    }
    for (const pdf::PlacedItem& placed : cell.items())
        if (const auto* t = std::get_if<std::shared_ptr<pdf::RenderTable>>(&placed.item)) tables.push_back(*t);
}

// Null for any position outside the table. The column is checked against the row's own cells,
// since rows may hold different numbers of them.
const pdf::RenderCell* CellOf(const pdf::RenderTable& table, int col, int row)
{
    if (row < 0 || col < 0 || row >= static_cast<int>(table.rows().size())) return nullptr;
    const auto& cells = table.rows()[static_cast<std::size_t>(row)].cells;
    if (col >= static_cast<int>(cells.size())) return nullptr;
    return &cells[static_cast<std::size_t>(col)];
}

std::string Run(const std::string& command)
{
    // Stays empty when the command can't be started or prints nothing; the exit status is not
    // looked at.
    std::string out;
    // The tools print numbers as the locale does.
    if (FILE* p = popen(("LC_ALL=C.UTF-8 " + command).c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

} // namespace

std::vector<const pdf::TextRun*> Runs(const pdf::RenderCell& cell)
{
    std::vector<const pdf::TextRun*> runs;
    std::vector<std::shared_ptr<pdf::RenderTable>> tables;
    Collect(cell, runs, tables);
    return runs;
}

std::string Text(const pdf::RenderCell& cell)
{
    std::string text;
    // Runs are joined without a separator: "12" followed by "B" reads "12B".
    for (const pdf::TextRun* r : Runs(cell)) text += r->text;
    return text;
}

std::vector<std::shared_ptr<pdf::RenderTable>> Tables(const pdf::RenderCell& cell)
{
    std::vector<const pdf::TextRun*> runs;
    std::vector<std::shared_ptr<pdf::RenderTable>> tables;
    Collect(cell, runs, tables);
    return tables;
}

// A missing cell reads as an empty string, just like a cell without text; use FirstRun where the
// difference matters less than the run's style.
std::string Text(const pdf::RenderTable& table, int col, int row)
{
    const pdf::RenderCell* c = CellOf(table, col, row);
    return c == nullptr ? std::string() : Text(*c);
}

const pdf::TextRun* FirstRun(const pdf::RenderTable& table, int col, int row)
{
    const pdf::RenderCell* c = CellOf(table, col, row);
    if (c == nullptr) return nullptr;
    auto runs = Runs(*c);
    return runs.empty() ? nullptr : runs.front();
}

std::shared_ptr<pdf::RenderTable> Nested(const pdf::RenderTable& table, int col, int row)
{
    const pdf::RenderCell* c = CellOf(table, col, row);
    if (c == nullptr) return nullptr;
    auto tables = Tables(*c);
    return tables.empty() ? nullptr : tables.front();
}

std::string PdfText(const std::filesystem::path& file)
{
    // The quotes keep a path with spaces in one piece, "-" sends the text to standard output, and
    // error messages are dropped so that they don't mix with it.
    return Run("pdftotext -enc UTF-8 '" + file.string() + "' - 2>/dev/null");
}

int PdfPages(const std::filesystem::path& file)
{
    const std::string info = Run("pdfinfo '" + file.string() + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    // Skips the six characters of "Pages:"; stoi passes over the blanks after it and stops at the
    // line's end. Without that line the result is -1.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::vector<std::shared_ptr<pdf::RenderTable>> Bands(const std::vector<std::shared_ptr<pdf::RenderTable>>& tables,
                                                     std::size_t first)
{
    std::vector<std::shared_ptr<pdf::RenderTable>> out;
    // Bands are recognised by their row count alone: tables of 5, 5, 3 and 5 rows give the first
    // two, as the run ends at the first difference.
    for (std::size_t i = first; i < tables.size() && tables[i]->rows().size() == tables[first]->rows().size(); ++i)
        out.push_back(tables[i]);
    return out;
}

std::vector<std::string> BandValues(const std::vector<std::shared_ptr<pdf::RenderTable>>& bands, int col, int row,
                                    int valueRow)
{
    std::vector<std::string> out;
    for (const auto& band : bands) {
        const auto values = Nested(*band, col, row);
        if (values == nullptr) continue;
        // A value cell that is missing still adds an empty string, so later values keep their
        // index.
        for (int c = 0; c < static_cast<int>(values->widths().size()); ++c) out.push_back(Text(*values, c, valueRow));
    }
    return out;
}

// Scans the tool's markup tag by tag, not as parsed XML. The page number and width are kept from
// the last page tag, and each word after it takes them over. Pages count from 1.
std::vector<PdfWord> PdfWords(const std::filesystem::path& file)
{
    const std::string xml = Run("pdftotext -bbox -enc UTF-8 '" + file.string() + "' - 2>/dev/null");
    std::vector<PdfWord> words;
    int page = 0;
    double pageWidth = 0;
    std::size_t at = 0;
    while (at < xml.size()) {
        const std::size_t tag = xml.find('<', at);
        if (tag == std::string::npos) break;
        const std::size_t close = xml.find('>', tag);
        if (close == std::string::npos) break;
        const std::string_view head(xml.data() + tag, close - tag);
        at = close + 1;
        // The name is passed with its equals sign and opening quote, so parsing starts at the
        // digits and stops at the closing quote. A missing attribute reads as 0.
        auto number = [&](std::string_view name) {
            // As pdftotext writes them, whatever the locale.
            double v = 0;
            const std::size_t p = head.find(name);
            if (p != std::string_view::npos)
                std::from_chars(head.data() + p + name.size(), head.data() + head.size(), v);
            return v;
        };
        if (head.starts_with("<page ")) {
            ++page;
            pageWidth = number("width=\"");
        } else if (head.starts_with("<word ")) {
            PdfWord w;
            w.page = page;
            w.pageWidth = pageWidth;
            w.xMin = number("xMin=\"");
            w.yMin = number("yMin=\"");
            w.xMax = number("xMax=\"");
            w.yMax = number("yMax=\"");
            const std::size_t end = xml.find('<', at);
            // The text is taken as the markup writes it, so an escaped character such as an
            // ampersand stays escaped.
            w.text = xml.substr(at, end - at);
            words.push_back(std::move(w));
        }
    }
    return words;
}

// Tables come in pairs, captions then questions, and pairs are taken until enough question columns
// are held. With 2 key columns and 50 questions, question tables of 42 and 12 columns give 40 and
// 10, and next is first + 4.
BandedBlock ItemBlock(const std::vector<std::shared_ptr<pdf::RenderTable>>& tables, std::size_t first, int keyColumns,
                      int questions)
{
    BandedBlock block;
    int held = 0;
    std::size_t i = first;
    while (held < questions && i + 1 < tables.size()) {
        block.captions.push_back(tables[i]);
        block.questions.push_back(tables[i + 1]);
        const int more = static_cast<int>(tables[i + 1]->widths().size()) - keyColumns;
        // A table without question columns would never bring the count forward. The pair has been
        // added by now, but next still points at its captions.
        if (more <= 0) break;
        held += more;
        i += 2;
    }
    block.next = i;
    return block;
}

// The index runs across all bands. With bands of 40 and 10 questions and 2 key columns, index 45
// passes the first band, becomes 5 and is read from column 7 of the second. Past the last band the
// result is null.
const pdf::RenderCell* BandedBlock::cell(int keyColumns, int index, int row) const
{
    for (const auto& band : questions) {
        const int count = static_cast<int>(band->widths().size()) - keyColumns;
        if (index < count) return CellOf(*band, keyColumns + index, row);
        index -= count;
    }
    return nullptr;
}

std::string BandedBlock::text(int keyColumns, int index, int row) const
{
    const pdf::RenderCell* c = cell(keyColumns, index, row);
    return c == nullptr ? std::string() : Text(*c);
}

} // namespace zembrik::test
