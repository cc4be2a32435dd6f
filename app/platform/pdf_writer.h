#pragma once
// Writes a laid-out render document as PDF through the one atomic writer:
// the file appears whole or not at all.

#include "platform/pdf_layout.h"

#include <filesystem>
#include <memory>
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

// Writes a document to `path` a section at a time, for documents too large
// to hold: each section is laid out and its pages written as the document
// lets it go (PdfDocument::StreamTo), so only the section being filled is
// in memory. The file appears whole at Finish() or not at all. The pages
// are those WritePdf makes of the whole document; a link whose destination
// never comes stays as an inert link instead of being left out.
class PdfFileStream final : public SectionSink {
public:
    explicit PdfFileStream(std::filesystem::path path);
    ~PdfFileStream() override;
    PdfFileStream(const PdfFileStream&) = delete;
    PdfFileStream& operator=(const PdfFileStream&) = delete;

    std::string Take(const PdfDocument& document, const RenderCell& section) override;
    // Writes the sections the document still holds and its last rows, and
    // puts the file in place.
    PdfResult Finish(PdfDocument& document);
    int pagesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Lays a document out a section at a time as PdfFileStream does, and only
// counts its pages: how long a file will be before it is written.
class PdfPageCounter final : public SectionSink {
public:
    PdfPageCounter();
    ~PdfPageCounter() override;
    PdfPageCounter(const PdfPageCounter&) = delete;
    PdfPageCounter& operator=(const PdfPageCounter&) = delete;

    std::string Take(const PdfDocument& document, const RenderCell& section) override;
    // The pages of the whole document, its last sections included; the
    // layout's error when it cannot be laid out.
    struct Count {
        int pages = 0;
        std::string error;
    };
    Count Finish(PdfDocument& document);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zembrik::pdf
