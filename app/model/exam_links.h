#pragma once
// Answer-key maintenance of an exam: valid-question counts, the booklet links
// of topics, subsections and weights, the share-out of cancelled weights, the
// section/subsection map, and the structure lookups scoring needs. Loading,
// merging and copying an exam call these, so they live with the records.

#include "model/exam_lookups.h"
#include "model/exam_records.h"

#include <functional>

namespace zembrik {

// The national exam formats among the Evaluation kinds.
bool IsNationalEvaluation(int evaluation);

// A key position is cancelled when its letter is '*'; positions beyond the
// key's text are not. Inline: scoring asks once per question of every sheet.
inline bool IsCancelledQuestion(const AnswerKey& key, int p)
{
    return p >= 0 && p < static_cast<int>(key.Answers.capacity) && key.Answers.buf[p] == u'*';
}

// Every section's ValidQS: its questions not cancelled ('*') in booklet A.
// Without a key every section has 0.
void CountValidQuestionsPerSection(Exam* exam);

// Give the other booklets of booklet A's key set booklet A's topic links,
// subsection links or weights. Topic links
// follow the order maps and are not copied at all when SUC is set;
// subsection links and weights are copied position by position when SUC is
// set. CopySubsectLinksFromBookletA also recounts every subsection's NumQS
// from booklet 1's links.
// Unless the exam is national: `Cleared` then clears every key's links of
// its cancelled questions, as loads and edits settle an exam; `Kept` gives
// a copied link of a question cancelled in booklet A or in the booklet 0
// and leaves each key's own links of cancelled questions for the day the
// cancel is undone (scoring and reports, which must not change the stored
// exam), and readers pass them over. Weights of cancelled questions are
// always cleared.
enum class CancelledLinks { Cleared, Kept };
void CopyTopicLinksFromBookletA(Exam* exam, CancelledLinks cancelled = CancelledLinks::Cleared);
void CopySubsectLinksFromBookletA(Exam* exam, CancelledLinks cancelled = CancelledLinks::Cleared);
void CopyQuestionWeightsFromBookletA(Exam* exam);

// TEs 0 and the first Len topic ids 0 on every key.
void ClearQuestionTopicLinks(Exam* exam);

// Per booklet with weights, per section: a cancelled question's positive
// weight goes, shared evenly over NumQS minus the cancelled count, to the
// section's questions that still weigh more than 0. A second call changes
// nothing.
void ShareCancelledQuestionWeights(Exam* exam);

// The weights every scoring reads, made ready: the valid-question counts,
// cancelled weights shared out (not in the national kinds), then booklet A's
// weights on its other booklets, so a booklet-B sheet scores as its
// booklet-A twin. A second call changes nothing.
void PrepareScoreWeights(Exam* exam);

// What scoring derives from booklet A on the exam's keys: the score weights,
// then the later booklets' topic and subsection links with cancelled
// questions' own links kept. Loading settles every exam so, so that what is
// saved does not depend on what was scored or shown. A second call changes
// nothing.
void SettleBookletLinks(Exam* exam);

// The exam's sections as level-1 nodes with their subsections as level-2
// children; null when the exam has no key or booklet A has no subsection
// links. Completes the subsection links of the other booklets on the way.
ExamTreeMap* BuildSubsectionMap(Exam* exam);

// Numbers the section's subsections SectionID*100+1, +2, ... and drops the
// key links that pointed at a subsection of that section that no longer
// exists. Returns the next free subsection id of the section.
int RenumberSubsections(Exam* exam, Section* section);

// The structure lookups (sections, subsections, items, linked questions)
// are in exam_lookups.h.

// Builds an exam's topic map from the topic trees. The trees live elsewhere;
// without a builder no map is built (as when no tree is found).
using TopicMapBuilder = std::function<ExamTreeMap*(Exam*)>;

} // namespace zembrik
