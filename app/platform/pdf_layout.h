#pragma once
// Lays a render document out on pages, apart from writing it: tests ask the
// result where each cell, table, text, image or drawing landed.

#include "platform/pdf_document.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembrik::pdf {

// One fragment of a box on one page, in points from the page's top-left.
struct Placement {
    int page = 0; // from 0
    double x = 0, y = 0, width = 0, height = 0;
    int lines = 0; // text fragments only
};

struct Destination {
    int page = 0;
    double x = 0, y = 0;
};

struct LinkArea {
    int page = 0;
    double x = 0, y = 0, width = 0, height = 0;
    std::string target;
    Destination destination; // resolved after pagination
};

struct LayoutData; // pango and the page operations, for the writer

class LaidOutDocument {
public:
    explicit LaidOutDocument(std::unique_ptr<LayoutData> data);
    ~LaidOutDocument();
    LaidOutDocument(const LaidOutDocument&) = delete;
    LaidOutDocument& operator=(const LaidOutDocument&) = delete;

    int pageCount() const;
    double pageWidth() const;
    double pageHeight() const;

    // Fragments of a RenderCell, RenderTable, TextBlock, RenderImage or
    // Drawing, in page order.
    std::vector<Placement> PlacementsOf(const void* node) const;
    // The first destination of that name in page order.
    std::optional<Destination> DestinationOf(const std::string& name) const;
    // Links whose destination exists; links to missing names are dropped.
    const std::vector<LinkArea>& links() const;

    const LayoutData& data() const { return *data_; }

private:
    std::unique_ptr<LayoutData> data_;
};

struct LayoutResult {
    std::unique_ptr<LaidOutDocument> document;
    std::string error;
    explicit operator bool() const { return document != nullptr; }
};

LayoutResult LayOut(const PdfDocument& document);

// The face that is used for a face name: the Windows faces the reports name
// map to DejaVu Sans.
std::string ResolveFontFace(const std::string& face);

} // namespace zembrik::pdf
