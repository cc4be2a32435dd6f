#include "app/support/pdf_probe.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace zembrik::test {

namespace {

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

const pdf::RenderCell* CellOf(const pdf::RenderTable& table, int col, int row)
{
    if (row < 0 || col < 0 || row >= static_cast<int>(table.rows().size())) return nullptr;
    const auto& cells = table.rows()[static_cast<std::size_t>(row)].cells;
    if (col >= static_cast<int>(cells.size())) return nullptr;
    return &cells[static_cast<std::size_t>(col)];
}

std::string Run(const std::string& command)
{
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
    return Run("pdftotext -enc UTF-8 '" + file.string() + "' - 2>/dev/null");
}

int PdfPages(const std::filesystem::path& file)
{
    const std::string info = Run("pdfinfo '" + file.string() + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

} // namespace zembrik::test
