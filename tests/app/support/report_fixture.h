#pragma once
// The reports' generated, scored data and a fixture language set with
// marker texts.

#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"
#include "scoring/scoring_context.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace zembrik {

// The "reports" preset generated into Lists() and every instance evaluated.
struct ReportData {
    Exam* reportExam = nullptr; // the 120-question exam, sat last
    ExamInstance* instance = nullptr;
    ScoringContext context;
    School* codedSchool = nullptr; // the "[123] ..." school
};
ReportData GenerateReportData(datagen::Preset preset = datagen::Preset::Reports, std::uint64_t seed = 24);
void FreeReportData();

// The "report trees" data's exam of the four-test national format, scored
// with the shipped coefficient files (kept in `tables`, which the data's
// context then points at); a test failure and null when it cannot be had.
Exam* ScoreTreeYgsExam(ReportData& data, CoefficientTables& tables);
// The same for the data's four-test exam of the given title.
Exam* ScoreYgsExam(ReportData& data, CoefficientTables& tables, std::string_view info);

// Objects of one form stand together in the list.
struct MarkerObject {
    const char* form;
    const char* object;
    int count;
};
// A language file where entry n of (form, object) reads
// "form<separator>object<separator>n".
std::string MarkerLanguageXml(std::initializer_list<MarkerObject> objects, char separator = '/');

// A text set where (form, object, n) reads "form/object/n" for the objects
// the reports name, installed as the current set.
std::shared_ptr<TextTableSet> InstallMarkerTexts();
// A set made from a language file's text.
std::shared_ptr<TextTableSet> TextsFromXml(const std::string& xml);
std::u16string Marker(const char* form, const char* object, int n);

} // namespace zembrik
