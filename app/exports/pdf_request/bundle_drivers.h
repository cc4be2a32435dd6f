#pragma once
// The full-report bundles a catalogue PDF link asks for: the institution's
// (kind 15, every school of the instance) and the school's (kind 12, the
// classes of one school). One document each, whose sections follow one
// another and are joined by links: score lists, exam statistics, question
// difficulty, answer lists, report cards.

#include "exports/pdf_request/bundle_sections.h"

#include <memory>

namespace zembrik {

struct BuiltBundle {
    std::unique_ptr<pdf::PdfDocument> document;
    PdfExportState state;
    std::u16string title;
    // The students whose cards the bundle holds, for the window's list.
    std::vector<int> listedIds;
};

// The document of a bundle, nothing written. The request's negative class
// and student selectors become 0 as the bundle used them. A sitting not
// scored since it changed is scored first with the context's scoring;
// without it, PdfExportError. Throws ExportCancelled when the context's
// progress is cancelled. With a sink,
// each finished section goes to it and the document holds only the last.
BuiltBundle BuildCoordBundle(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                             ReportRequest& request, pdf::SectionSink* sink = nullptr);
BuiltBundle BuildSchoolBundle(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                              ReportRequest& request, pdf::SectionSink* sink = nullptr);

// Builds, writes "<title>_<date>_<time>.pdf" into the report folder and
// finishes as every request PDF does; a failure or Cancel writes nothing,
// and so does a sitting that needs scoring the context cannot give, which
// the user is told.
// The pages are written while the bundle is built, so that a bundle of
// thousands of cards never holds them all.
RequestPdfOutcome MakeCoordBundlePDF(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                                     ReportRequest& request);
RequestPdfOutcome MakeSchoolBundlePDF(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                                      ReportRequest& request);

// The pages MakeCoordBundlePDF or MakeSchoolBundlePDF would write, laid out
// as they lay them out and not written, so a long bundle can be said before
// it starts; 0 when the bundle cannot be built or laid out. Throws
// ExportCancelled as the build does.
int CountCoordBundlePages(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                          ReportRequest request);
int CountSchoolBundlePages(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                           ReportRequest request);

// Whether a bundle turns the page: more than five schools (classes) with
// topic or subsection analyses shown, or a current exam in the four-test
// format, or more score columns than a portrait list holds.
bool BundleLandscape(const RequestPdfContext& context, const Exam& exam, const ExamInstance& instance, bool school);

} // namespace zembrik
