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
// pdftotext's text of a file (-layout off).
std::string PdfText(const std::filesystem::path& file);
int PdfPages(const std::filesystem::path& file);

} // namespace zembrik::test
