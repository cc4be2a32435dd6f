#pragma once
// Reading back a render document in tests: the texts, runs and tables a
// cell holds, and the text of a written file through pdftotext.

#include "platform/pdf_document.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zembrik::test {

// Every run of the cell and its paragraphs, in order (not nested tables).
std::vector<const pdf::TextRun*> Runs(const pdf::RenderCell& cell);
// The runs' texts joined.
std::string Text(const pdf::RenderCell& cell);
// The tables placed in the cell and its paragraphs, in order (not nested).
std::vector<std::shared_ptr<pdf::RenderTable>> Tables(const pdf::RenderCell& cell);
// The text of column `col`, row `row`; empty outside the table.
std::string Text(const pdf::RenderTable& table, int col, int row);
const pdf::TextRun* FirstRun(const pdf::RenderTable& table, int col, int row);
// The table placed in cell (col, row).
std::shared_ptr<pdf::RenderTable> Nested(const pdf::RenderTable& table, int col, int row);
// A list cut into column bands: tables[first] and the tables after it with
// as many rows, one a band.
std::vector<std::shared_ptr<pdf::RenderTable>> Bands(const std::vector<std::shared_ptr<pdf::RenderTable>>& tables,
                                                     std::size_t first);
// Row `valueRow` of the values table nested in column `col`, row `row` of
// each band, joined band after band: the list's values as one row.
std::vector<std::string> BandValues(const std::vector<std::shared_ptr<pdf::RenderTable>>& bands, int col, int row,
                                    int valueRow);

// An answer block cut into column bands: from tables[first] on, a caption
// and a question table a band, until the question tables hold `questions`
// columns past their `keyColumns`; `next` is the index after it.
struct BandedBlock {
    std::vector<std::shared_ptr<pdf::RenderTable>> captions, questions;
    std::size_t next = 0;
    // Question `index`'s cell in `row`, and its text; null and empty when none.
    const pdf::RenderCell* cell(int keyColumns, int index, int row) const;
    std::string text(int keyColumns, int index, int row) const;
};
BandedBlock ItemBlock(const std::vector<std::shared_ptr<pdf::RenderTable>>& tables, std::size_t first, int keyColumns,
                      int questions);

// A word of a written file as pdftotext places it: its page (from 1), its
// box in points and the type size its box gives (DejaVu's box is about
// 1.164 times the size).
struct PdfWord {
    int page = 0;
    double pageWidth = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
    double points() const { return (yMax - yMin) / 1.164; }
};
std::vector<PdfWord> PdfWords(const std::filesystem::path& file);

// pdftotext's text of a file (-layout off).
std::string PdfText(const std::filesystem::path& file);
int PdfPages(const std::filesystem::path& file);

} // namespace zembrik::test
