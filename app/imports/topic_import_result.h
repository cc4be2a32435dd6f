#pragma once
// The outcome of a topic, course or tree import, and the nodes it built
// apart from the tree: they are linked only when the whole file was read, so
// a bad file changes nothing.

#include "model/exam_records.h"

#include <climits>
#include <string>
#include <vector>

namespace zembrik {

enum class TopicImportProblem {
    None,
    Unreadable,        // the file cannot be opened or read
    NotWorkbook,       // the spreadsheet reader refused it
    GradeEmpty,        // a grade of blanks only
    GradeNotWhole,     // a grade that begins with a digit but is not a whole number
    GradeOutOfRange,   // a grade number far beyond any grade
    MissingField,      // a text line with fewer fields than the header
    BlankLine,         // a blank line with data after it
    SheetCountDiffers, // one sheet per course, and the counts differ
    NoNodeIdLeft,      // the tree's node ids would pass the largest int
};

// A row of a tree table that was left out: blank with data after it, or
// without a grade.
struct SkippedTopicRow {
    int row = 0; // sheet row or text line, from 1
    bool blank = true;
};

struct TopicImport {
    TopicImportProblem problem = TopicImportProblem::None;
    std::vector<SkippedTopicRow> skipped;
    bool headerFound = false; // false: nothing was read, and that is no error
    int row = 0;              // the sheet row or text line at fault, from 1
    std::u16string column;    // sheet letters or the text field from 1
    std::u16string title;     // the column's title
    int nodesAdded = 0;
    std::string readerError;

    bool ok() const { return problem == TopicImportProblem::None; }
};

// `out` turned into the refusal of a file whose new nodes found no free id.
TopicImport NoNodeIdLeft(TopicImport out);

// New nodes under a holder that stands in for their future parent (a tree's
// root list when the holder's level is 0). Ids are taken from a counter that
// starts at the tree's next free id and passes every id staged; once it has
// passed the largest int the stage is out of ids and must not be linked.
class TopicStage {
public:
    TopicStage(int level, int grade, int firstFreeId);
    ~TopicStage();
    TopicStage(const TopicStage&) = delete;
    TopicStage& operator=(const TopicStage&) = delete;

    Topic* holder() { return holder_; }
    int takeId();
    void noteId(int id);
    // A new node appended to `parent` (a staged node or the holder).
    Topic* add(Topic* parent, int id);
    int added() const { return added_; }
    // kNoTopicNodeIdLeft when no id is left after this stage.
    int nextId() const;
    bool outOfIds() const { return outOfIds_; }

    // Moves the staged children to `parent`, or to the tree's roots.
    void linkUnder(Topic* parent);
    void linkAsRoots(struct TopicTree* tree);

private:
    Topic* holder_;
    long long nextId_;
    int added_ = 0;
    bool outOfIds_ = false;
};

} // namespace zembrik
