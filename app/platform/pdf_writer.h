#pragma once
// Writes a laid-out render document as PDF through the one atomic writer:
// the file appears whole or not at all.

#include "platform/pdf_layout.h"

#include <filesystem>
#include <string>

namespace zembrik::pdf {

struct PdfResult {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

struct PdfBytes {
    std::string bytes;
    std::string error; // empty on success
};

// The whole file in memory; links land on their resolved destinations.
PdfBytes RenderPdf(const LaidOutDocument& document);

PdfResult WritePdf(const LaidOutDocument& document, const std::filesystem::path& path);
// Lays out and writes; a document that fails either step writes nothing.
PdfResult WritePdf(const PdfDocument& document, const std::filesystem::path& path);

} // namespace zembrik::pdf
