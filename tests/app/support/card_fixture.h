#pragma once
// The report cards' generated data (two schools, a generic, a four-test
// national and a twice-sat exam on separate dates, a student who sat
// nothing), scored with the shipped coefficient files, and the inputs the
// builders read.

#include "app/support/report_fixture.h"

#include "report_model/report_card_inputs.h"
#include "scoring/coefficient_files.h"

#include <gtest/gtest.h>

namespace zembrik {

struct CardData : ::testing::Test {
    ReportData data;
    CoefficientTables tables;
    Exam* generic = nullptr;
    Exam* ygs = nullptr;
    Exam* twice = nullptr;         // the report exam, sat in two sittings
    const Student* none = nullptr; // the student who sat nothing

    void SetUp() override;
    void TearDown() override;

    // Inputs as the window gives them with `exam` current and every school listed.
    ReportInputs inputs(const Exam* exam, int userType = 0) const;
    std::vector<int> schoolIds() const;
    // A student with a sheet and statistics in the exam's first instance.
    const Student* sitter(const Exam* exam, int skip = 0) const;
};

// The frames' class names in page order.
std::vector<std::string> Classes(const StackedPage& page);

} // namespace zembrik
