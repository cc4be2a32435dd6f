#pragma once
// The combined reports' data: the "combined-reports" preset generated into
// Lists(), every sitting scored with the shipped coefficient files, and
// marker texts for the forms these reports read.

#include "app/support/report_fixture.h"

#include "report_model/combined_reports.h"
#include "scoring/coefficient_tables.h"

#include <gtest/gtest.h>

namespace zembrik {

struct CombinedFixture : ::testing::Test {
    CoefficientTables tables;
    ScoringContext context;
    CombinedState state;
    Exam* ygs = nullptr;
    Exam* tyt = nullptr;

    void SetUp() override;
    void TearDown() override;

    // Inputs with the YGS exam current and no school or class.
    CombinedInputs inputs() const;
    Exam* examOfKind(int evaluation, int grade = 15) const;
    // Ticks every national exam of the 12th grade in the choice tables.
    void chooseAll();
    std::vector<int> schoolIds() const;
};

// "form/object/n" for the combined reports' forms.
void InstallCombinedMarkerTexts();

} // namespace zembrik
