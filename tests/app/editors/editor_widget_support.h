/*
 * Gives the editor's window tests texts and message boxes that a check can recognise. The built-in
 * language text holds markers such as [m57] in place of real wording; they go by position, so the
 * empty captions before a marker hold its place, and [m57] is number 57 counted from 0. The
 * fixture installs these texts and the scripted dialogs before a test and takes both out again
 * afterwards. A test queues an answer before the step that asks, then reads the recorded boxes.
 */
#pragma once
// Marker texts, scripted message boxes and a host for the editor's window
// tests.

#include "editors/exam_editor_host.h"
#include "model/language_file.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace zembrik::test {

// Kind 8 is hidden, so the items after it stand one place before their kind.
inline constexpr std::string_view kMarkerTexts = R"(<?xml version="1.0" encoding="utf-8"?>
<Zembrik><Language>
  <Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/>
    <Object><Name>Message</Name>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption>[m57]</Caption><Caption>[m58]</Caption><Caption/>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption>[m95]</Caption><Caption/><Caption/><Caption/><Caption/>
      <Caption/><Caption/><Caption>[m102]</Caption><Caption/><Caption/><Caption/><Caption>[m106]</Caption><Caption/><Caption>[m108]</Caption><Caption/>
      <Caption/><Caption>[m111]</Caption>
    </Object>
    <Object><Name>MessageHdr</Name><Caption>[hdr]</Caption><Caption>[warn]</Caption></Object>
    <Object><Name>EditorCloseTexts</Name><Caption>[unstored]</Caption></Object>
    <Object><Name>MiscItems</Name><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption>[Sec]</Caption>
      <Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/><Caption/>
      <Caption>[new]</Caption><Caption/><Caption>Q </Caption><Caption> [A: </Caption></Object>
  </Form>
  <Form><Encoding>utf-8</Encoding><Name>MyExamEditForm</Name><Caption>[Editor]</Caption>
    <Object><Name>EvalSelect</Name><Type>TComboBox</Type>
      <Caption>k0</Caption><Caption>k1</Caption><Caption>k2</Caption><Caption>k3</Caption><Caption>k4</Caption>
      <Caption>k5</Caption><Caption>k6</Caption><Caption>k7</Caption><Caption>*k8</Caption><Caption>k9</Caption>
      <Caption>k10</Caption><Caption>k11</Caption><Caption>k12</Caption>
    </Object>
    <Object><Name>NewMyExamBtn</Name><Type>TButton</Type><Caption>[Create]</Caption></Object>
    <Object><Name>EditorMessages</Name><Caption>[long %s]</Caption><Caption>[orders]</Caption><Caption>[gone]</Caption><Caption>[rescore %d]</Caption></Object>
    <Object><Name>ExamConsistencyTexts</Name><Caption>[empty %s]</Caption><Caption>[sum %d %d %s]</Caption>
      <Caption>[length %s %d %d]</Caption><Caption>[unkeyed %s]</Caption><Caption>[kind %s %d]</Caption>
      <Caption>[in sections]</Caption><Caption>[mismatch]</Caption></Object>
  </Form>
  <Form><Encoding>utf-8</Encoding><Name>MySetEditForm</Name><Caption>[Orders]</Caption>
    <Object><Name>ApplyMySetBtn</Name><Type>TButton</Type><Caption>[apply]</Caption></Object>
  </Form>
  <Form><Encoding>utf-8</Encoding><Name>MyFibEditForm</Name><Caption>[Fib]</Caption>
    <Object><Name>CapitalLetterWarning</Name><Type>TLabel</Type><Caption>[capitals]</Caption></Object>
    <Object><Name>RefusalTexts</Name><Caption>[digits]</Caption><Caption>[letters]</Caption></Object>
  </Form>
  <Form><Encoding>utf-8</Encoding><Name>MyExamWeightsEditForm</Name><Caption>[Weights]</Caption>
    <Object><Name>TotalTexts</Name><Caption>[total]</Caption><Caption>[section total]</Caption></Object>
  </Form>
  <Form><Encoding>utf-8</Encoding><Name>MySubsectionEditForm</Name><Caption>[Subsections]</Caption>
    <Object><Name>YGSDefaults</Name><Caption>1</Caption><Caption>2</Caption><Caption>a</Caption><Caption>2</Caption>
      <Caption>b</Caption><Caption>1</Caption><Caption>2</Caption><Caption>0</Caption></Object>
  </Form>
  <Form><Encoding>utf-8</Encoding><Name>MyEssayEditForm</Name><Caption>[Essay]</Caption>
    <Object><Name>ResetToEABtn</Name><Type>TButton</Type><Caption>[equal]</Caption></Object>
    <Object><Name>RefusalTexts</Name><Caption>[credit]</Caption></Object>
  </Form>
</Language></Zembrik>
)";

// Holds what one test's editors work on. The members of a derived fixture, such as its windows,
// are destroyed before the ones here, so the lists, the dialogs and the host outlive the forms
// that use them.
class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::shared_ptr<TextTableSet> set;
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with
        // missing texts.
        ASSERT_TRUE(ParseLanguageText(kMarkerTexts, set));
        InstallTextTables(set);
        // Hands over a plain pointer to a member of this fixture, which is why TearDown has to
        // take it back.
        SetAppDialogs(&dialogs);
        // The host borrows the lists; editors opened through it look exams up and store them
        // there.
        host.lists = &lists;
    }
    void TearDown() override
    {
        // Googletest makes a new fixture object for each test, so a pointer left installed would
        // lead to a destroyed one.
        SetAppDialogs(nullptr);
        InstallTextTables(nullptr);
    }

    // A choice in a combo box, as the user makes it.
    static void Choose(QComboBox* combo, int index)
    {
        // setCurrentIndex() does not send activated(); QComboBox keeps that signal for the user's
        // own choice, so it is sent by hand afterwards, when the new index is already current.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    ListRegistry lists;
    // Records the boxes in the order shown, refusals as well as questions, so tests can count them
    // to prove that nothing else was asked.
    ScriptedDialogs dialogs;
    ExamEditorHost host;
};

} // namespace zembrik::test
