#pragma once
// The subsections of an own exam's sections and their pairing with booklet
// A's questions. A subsection's NumQS is always the number of booklet-A
// positions paired with it, recounted after every change.

#include "model/exam_records.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

// The language-file object of the exam kind's standard subsection set; null
// for a kind without one.
const char* StandardSubsectionObject(int evaluation);

// Entry e of a standard set object.
using SubsectionSetEntry = std::function<std::u16string(std::string_view object, int e)>;
// The set's entries from the loaded language file.
SubsectionSetEntry LanguageSubsectionSet();

// Builds the standard set of the exam's kind on booklet A. The set lists, per
// section in order: the section number, the subsection count, then name and
// question count of each subsection. Loading stops, keeping what was built,
// at a section number that is not the section's or at a question past
// booklet A's length; false then, and false for a kind without a set or an
// exam without a key.
bool LoadDefaultSubsections(Exam* exam, const SubsectionSetEntry& entry);

// Every subsection removed, every key's links cleared.
void ClearSubsections(Exam* exam);

// A new subsection at the end of the section, named `name`, with no questions.
SubSect* AddSubsection(Exam* exam, Section* section, std::u16string_view name);

// Removes the subsection and its links; the section's others are numbered
// again in order and their links follow them.
void DeleteSubsection(Exam* exam, Section* section, SubSect* sub);

// Whether the question at each 0-based position of booklet `set` lies in
// the section (booklet A's question through the booklet's order).
bool PositionsInSection(const Exam* exam, int set, const std::vector<int>& positions, const Section* section);

// 0-based key positions of the booklet `set` linked to the subsection, or
// unlinked; booklet A's links then reach the other booklets. Only positions
// whose question lies in the subsection's own section are linked; returns
// how many were.
int PairQuestions(Exam* exam, int set, const std::vector<int>& positions, int subsectId);
void UnpairQuestions(Exam* exam, int set, const std::vector<int>& positions);

// Booklet A's links reach the other booklets and every NumQS is recounted.
void SyncSubsections(Exam* exam);

// No subsection is left without questions.
bool SubsectionsComplete(const Exam* exam);

} // namespace zembrik
