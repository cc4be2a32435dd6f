/*
 * Checks how the engine's parsed getters turn raw text fields into ids, letters and strings.
 * EngineProbe gives access to the engine's fields, so a case writes its raw value straight in and
 * asks the getter, with no scan read in between. One engine serves a whole table of cases, so a
 * getter's answer has to follow the field's present value and keep nothing from the row before.
 */
#include "engine/support/engine_probe.h"
#include "evaluate/evaluate_scanner_track.h"
#include "support/quiet_stderr.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

using namespace zembrik::engine;
using zembrik::test::QuietStderr;
using zembrik::test::TempWorkDir;

namespace {

class ParsedFields : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the engine is constructed with
    // the temporary folder and the quieted stderr already in place, and is gone before they are.
    TempWorkDir dir;
    QuietStderr quiet; // the empty working folder has no settings files
    EvaluateScannerTrack engine;
};

TEST_F(ParsedFields, IdsComeFromACodeStringOfExactlyNineteenCharacters)
{
    // The 19 characters split 6 + 6 + 2 + 4 + 1, as in 123456, 000042, 51, 1234, 1. The
    // two-character part gives a mask or a template and leaves the other at -1: 51 is a template,
    // 31 a mask. "5x" still yields mask 5, "x5" yields neither.
    struct Case {
        std::string code;
        int school, instance, mask, templ, student, session;
    } cases[] = {
        {"1234560000425112341", 123456, 42, -1, 51, 1234, 1}, {"1234560000423112341", 123456, 42, 31, -1, 1234, 1},
        {"12345600004251123412", -1, -1, -1, -1, -1, -1},     {"", -1, -1, -1, -1, -1, -1},
        {"1234560000425x12341", 123456, 42, 5, -1, 1234, 1},  {"123456000042x512341", 123456, 42, -1, -1, 1234, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EngineProbe::codeString(engine) = c.code;
        EXPECT_EQ(engine.parsedSchoolId(), c.school);
        EXPECT_EQ(engine.parsedInstanceId(), c.instance);
        EXPECT_EQ(engine.parsedMaskId(), c.mask);
        EXPECT_EQ(engine.parsedTemplateId(), c.templ);
        EXPECT_EQ(engine.parsedStudentNumber(), c.student);
        EXPECT_EQ(engine.parsedSession(), c.session);
    }
}

TEST_F(ParsedFields, BookletLetterReadsBlankAsSpace)
{
    const std::pair<std::string, char> cases[] = {{"b", ' '}, {"n", 'n'}, {"?", '?'}, {"C", 'C'}, {"", '\0'}};
    for (const auto& [field, expected] : cases) {
        EngineProbe::setField(engine) = field;
        EXPECT_EQ(engine.parsedSet(), expected) << field;
    }
}

TEST_F(ParsedFields, TextsAsTheGettersHandThemOut)
{
    EngineProbe::nameField(engine) = "ŞÜKRÜ ÇAĞ";
    EXPECT_EQ(engine.parsedNameLast(), "ŞÜKRÜ ÇAĞ");

    EngineProbe::answersField(engine) = "A_C?_";
    EXPECT_EQ(engine.parsedAnswersString(), "A C? ");
    EngineProbe::answersField(engine) = std::string(5000, 'B');
    EXPECT_EQ(engine.parsedAnswersString(), std::string(4095, 'B'));

    // One character that is not a digit voids the whole code, and leading zeros survive because
    // the code stays text.
    const std::pair<std::string, std::string> codes[] = {{"000042", "000042"}, {"00?042", ""}, {"", ""}, {"12 4", ""}};
    for (const auto& [field, expected] : codes) {
        EngineProbe::examCodeField(engine) = field;
        EXPECT_EQ(engine.parsedExamCode(), expected) << field;
    }
}

} // namespace
