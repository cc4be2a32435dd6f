#pragma once
// What the answer view of the selected student shows, as plain content:
// the result text, the name and booklet, and per section the key letters
// with a coloured mark under each; and the same for the in-class student
// view (its line of text, its picture and its dark-background colours).

#include "lists/row_scoring.h"

#include <string>
#include <vector>

namespace zembrik {

struct Student;

enum class MarkColour : std::uint8_t { Black, Green, Olive, Maroon, Red, White };

struct MarkCell {
    std::u16string text;
    MarkColour colour = MarkColour::Black;
    // An open-ended credit, drawn in a small font.
    bool small = false;
};

struct AnswerViewSection {
    std::u16string name;
    std::vector<std::u16string> keys; // one per question of the section
    std::vector<MarkCell> marks;
};

enum class ViewPicture : std::uint8_t { Good, Neutral, Bad };

struct AnswerViewContent {
    // False when the exam has no key for the sheet's booklet: the caller
    // shows the warning and draws nothing.
    bool shown = false;
    std::u16string resultText; // net and score
    std::u16string name;       // "first last"
    std::u16string booklet;    // "-" or the letter
    int questionColumns = 0;   // the largest section's question count
    std::vector<AnswerViewSection> sections;
    SheetTally tally;
    // The score the picture and text go by.
    double score = 0.0;
    // The in-class view.
    std::u16string studentViewLine;
    ViewPicture picture = ViewPicture::Bad;
    std::vector<AnswerViewSection> studentViewSections;
};

// `studentView`: the in-class window is open, so its colours are used for
// studentViewSections (the normal view's sections are filled either way).
AnswerViewContent BuildAnswerView(Exam* exam, const Student& student, Scan* sheet, const RowScoringInputs& inputs);

// The credit colour of an open-ended answer: green above 90, olive above 30.
MarkColour CreditColour(int credit);
ViewPicture PictureOfScore(double score);

} // namespace zembrik
