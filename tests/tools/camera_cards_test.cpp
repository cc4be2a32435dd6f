// The camera cards against the tables the program and the reader hold for their codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "sheetgen/camera_cards.h"
#include "sheetgen/camera_renderer.h"
#include "sheetgen/degradations.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/strip_forms.h"

using namespace zembrik::sheetgen;

namespace {

// Questions a code's card holds, 66 included; 0 when there is no card.
int cardQuestions(int code)
{
    if (code == camera::kLayoutNumber) return camera::kQuestionCount;
    for (const CameraCard& c : cameraCards())
        if (c.code == code) return c.questions;
    return 0;
}

struct CandidateRow {
    const char* what;
    int questions; // the most questions an exam of the row has
    std::vector<int> codes;
};

// Candidate codes by scoring kind, question count and grade, as the two exam lists choose them.
// 40 and 41 stand for the grade-dependent code. The national formats' row is met up to 125
// questions: 54 timing marks carry no more five-choice questions beside a four-digit number.
const std::vector<CandidateRow>& candidateRows()
{
    static const std::vector<CandidateRow> rows = {
        // own exams
        {"own, scoring 2", 160, {52, 33, 32}},
        {"own, scoring 3-7", 125, {59}},
        {"own, <=20, high school", 20, {52, 32, 31, 36, 54, 26, 21, 24, 44, 15, 67,
                                        48, 42, 31, 27, 5,  19, 17, 45, 29, 66}},
        {"own, <=20, grades 5-8", 20, {15, 67, 48, 42, 31, 27, 5,  19, 17, 45, 29,
                                       66, 32, 36, 54, 26, 21, 24, 44, 3,  1,  0}},
        {"own, <=20, grades 1-4 (2nd)", 20, {15, 67, 48, 42, 31, 16, 46, 40, 27, 5,  47, 10, 4,  19,
                                             17, 45, 29, 23, 30, 66, 52, 32, 36, 54, 26, 21, 24, 44}},
        {"own, <=20, grades 1-4", 20, {15, 67, 48, 42, 31, 16, 46, 41, 27, 5,  47, 10, 4,  19,
                                       17, 45, 29, 23, 30, 66, 52, 32, 36, 54, 26, 21, 24, 44}},
        {"own, 21-30, high school", 30, {52, 32, 31, 36, 54, 26, 15, 67, 48, 42, 27}},
        {"own, 21-30, grades 5-8", 30, {15, 67, 48, 42, 31, 27, 32, 36, 54, 26, 5, 1}},
        {"own, 21-30, grades 1-4", 30, {15, 67, 48, 42, 31, 16, 46, 41, 27, 5, 47, 10, 4, 32, 36, 54, 26}},
        {"own, 31-50, high school", 50, {52, 32, 31, 36, 54, 15, 67, 48, 42, 27}},
        {"own, 31-50, grades 5-8", 50, {15, 67, 48, 42, 31, 27, 32, 36, 54, 5, 1}},
        {"own, 31-50, grades 1-4", 50, {15, 67, 48, 42, 31, 16, 46, 41, 27, 47, 32, 36, 5}},
        {"own, 51-160, high school", 160, {52, 32, 31, 15, 67, 48, 42}},
        {"own, 51-160, grades 5-8", 160, {15, 67, 48, 42, 31, 32}},
        {"own, 51-160, grades 1-4", 160, {15, 67, 48, 42, 31, 16, 46, 41}},
        // catalogue exams
        {"catalogue, scoring 2", 160, {52, 33, 32}},
        {"catalogue, scoring 3-7", 125, {59}},
        {"catalogue, <=20, high school", 20, {52, 33, 32, 31, 36, 54, 26, 21, 24, 44, 15,
                                              67, 48, 42, 31, 27, 5,  19, 17, 45, 29, 66}},
        {"catalogue, <=20, grades 5-8", 20, {15, 67, 48, 42, 31, 27, 5,  19, 17, 45, 29, 66,
                                             52, 33, 32, 36, 54, 26, 21, 24, 44, 3,  1,  0}},
        {"catalogue, <=20, grades 1-4", 20, {15, 67, 48, 42, 31, 16, 46, 40, 27, 5,  47, 10, 4,  19, 17,
                                             45, 29, 66, 23, 30, 52, 33, 32, 36, 54, 26, 21, 24, 44}},
        {"catalogue, 21-30, high school", 30, {52, 33, 32, 31, 36, 54, 26, 15, 67, 48, 42, 27}},
        {"catalogue, 21-30, grades 5-8", 30, {15, 67, 48, 42, 31, 27, 52, 33, 32, 36, 54, 26, 5, 1}},
        {"catalogue, 21-30, grades 1-4", 30, {15, 67, 48, 42, 31, 16, 46, 41, 27, 5, 47, 10, 4, 32, 36, 54, 26}},
        {"catalogue, 31-50, high school", 50, {52, 33, 32, 31, 36, 54, 15, 67, 48, 42, 27}},
        {"catalogue, 31-50, grades 5-8", 50, {15, 67, 48, 42, 31, 27, 52, 33, 32, 36, 5, 1}},
        {"catalogue, 31-50, grades 1-4", 50, {15, 67, 48, 42, 31, 16, 46, 40, 27, 47, 52, 33, 32, 36, 54, 5}},
        {"catalogue, 51-160, high school", 160, {52, 33, 32, 31, 15, 67, 48, 42}},
        {"catalogue, 51-160, grades 5-8", 160, {15, 67, 48, 42, 31, 32, 33, 52}},
        {"catalogue, 51-160, grades 1-4", 160, {15, 67, 48, 42, 31, 16, 46, 41, 32, 33, 52}},
        // answer keys read by camera, by the key editor's scoring item
        {"key reading, item 2", 160, {52, 33, 32}},
        {"key reading, items 3-7", 125, {59}},
        {"key reading, other items", 160, {52, 32, 15, 67, 48, 42, 46, 16, 40, 41, 36, 54, 27,
                                           47, 10, 26, 21, 24, 19, 17, 29, 23, 30, 66, 31}},
        // the camera's codes before any exam is chosen
        {"start", 160, {15, 67, 48, 42, 6, 46, 16, 40, 41, 19, 27, 47, 10, 3, 5, 4, 17, 45, 0, 1}},
    };
    return rows;
}

// The reader's five-bit form code of each key number.
int readerFormCode(int key)
{
    static const std::map<int, const char*> codes = {
        {42, "00001"}, {46, "00010"}, {47, "00011"}, {64, "00100"}, {54, "00101"}, {58, "00110"}, {14, "00111"},
        {60, "00111"}, {13, "01000"}, {66, "01000"}, {19, "01001"}, {70, "01001"}, {10, "01010"}, {27, "01011"},
        {15, "01100"}, {16, "01101"}, {17, "01110"}, {45, "01110"}, {68, "01111"}, {21, "10000"}, {36, "10001"},
        {23, "10010"}, {24, "10011"}, {44, "10011"}, {32, "10100"}, {26, "10101"}, {30, "10110"}, {29, "10111"},
        {31, "11000"}, {33, "11010"}, {59, "11011"}, {52, "11100"}, {67, "11101"}, {40, "11110"}, {41, "11111"}};
    const auto it = codes.find(key);
    return it == codes.end() ? 0 : std::stoi(it->second, nullptr, 2);
}

// Key-reading answer layouts by form code: rows and their length.
struct AnswerRows {
    int formCode;
    int rows;
    int length;
};
const AnswerRows kKeyLayouts[] = {{7, 5, 25},  {12, 5, 25}, {1, 3, 20}, {8, 3, 20},  {13, 3, 20}, {31, 3, 20},
                                  {29, 6, 20}, {30, 4, 15}, {2, 5, 15}, {28, 4, 40}, {26, 4, 40}, {27, 2, 80}};

// The reader's aspect ratio and mark group of each code it keeps a row for.
struct Aspect {
    int code;
    double ratio;
    int group;
};
const Aspect kAspects[] = {{10, 1.425, 25},  {15, 1.494, 55},  {16, 1.494, 44},  {17, 1.526, 22},   {19, 2.067, 22},
                           {21, 1.578, 27},  {22, 1.133, 34},  {23, 1.526, 20},  {24, 1.763, 24},   {26, 2.351, 29},
                           {27, 1.133, 32},  {29, 2.176, 22},  {30, 2.176, 20},  {31, 1.494, 53},   {32, 1.493, 60},
                           {33, 1.468, 61},  {34, 1.641, 54},  {35, 1.3935, 64}, {36, 1.204, 39},   {37, 1.7405, 48},
                           {38, 2.2308, 31}, {39, 1.7405, 33}, {40, 1.7405, 31}, {41, 1.7405, 33},  {42, 1.7405, 36},
                           {43, 1.7405, 48}, {44, 1.763, 26},  {45, 1.763, 24},  {46, 1.7405, 34},  {47, 1.133, 30},
                           {48, 1.7405, 48}, {50, 1.3935, 64}, {52, 1.3935, 64}, {54, 3.52773, 39}, {59, 1.7405, 54},
                           {65, 1.7405, 54}, {66, 1.51, 18},   {67, 1.7405, 54}};

} // namespace

TEST(CameraCards, EveryCandidateRowNamesACodeWithACardThatHoldsTheRowsExams)
{
    for (const CandidateRow& row : candidateRows()) {
        int most = 0;
        for (int code : row.codes) most = std::max(most, cardQuestions(code));
        EXPECT_GE(most, row.questions) << row.what;
    }
}

TEST(CameraCards, KeyReadingLayoutsHaveTheirCards)
{
    for (const AnswerRows& k : kKeyLayouts) {
        SCOPED_TRACE(testing::Message() << "form code " << k.formCode);
        int cards = 0;
        for (const CameraCard& c : cameraCards())
            if (c.formCode == k.formCode) {
                ++cards;
                // A key fills the rows in question order: the card holds no more than they take.
                EXPECT_LE(c.questions, k.rows * k.length) << c.code;
            }
        if (readerFormCode(camera::kLayoutNumber) == k.formCode) ++cards;
        // Form code 7 names scanner models only.
        if (k.formCode != 7) {
            EXPECT_GE(cards, 1);
        }
    }
}

TEST(CameraCards, CodesFormCodesAspectsAndMarkCountsAreTheReaders)
{
    std::set<int> codes;
    for (const CameraCard& c : cameraCards()) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(codes.insert(c.code).second);
        EXPECT_EQ(c.formCode, readerFormCode(c.code));
        const Aspect* a = nullptr;
        for (const Aspect& x : kAspects)
            if (x.code == c.code) a = &x;
        ASSERT_NE(a, nullptr) << "the reader keeps no aspect for this code";
        // Card 17 takes the frame the forms list prints it with; the group test below still
        // picks 17 for it.
        if (c.code == 17)
            EXPECT_NEAR(c.aspect, 1049.0 / 595.0, 0.0005);
        else
            EXPECT_EQ(c.aspect, a->ratio);
        EXPECT_EQ(c.markCount, a->group);
        const CardGeometry g = cardGeometry(c);
        EXPECT_NEAR(g.picture.width / g.picture.height, c.aspect, 0.002);
        const Layout k = cameraCardLayout(c);
        EXPECT_EQ(k.keyNumber, c.code);
        EXPECT_EQ(k.columnCount + k.rowCount, a->group);
        EXPECT_EQ(k.markCount, a->group);
        EXPECT_EQ(k.questionCount, c.questions);
        EXPECT_EQ(k.numberCount, c.studentDigits);
        // The reader accepts a card when no other code of its mark group is closer in aspect.
        for (const Aspect& other : kAspects)
            if (other.code != c.code && other.group == a->group && other.code < 67) {
                EXPECT_GE(std::fabs(g.picture.width / g.picture.height - other.ratio),
                          std::fabs(g.picture.width / g.picture.height - a->ratio))
                    << "closer to " << other.code;
            }
        // Bubbles big enough to fill and apart from each other.
        EXPECT_GE(g.pitchY, 30.0);
        EXPECT_GE(g.pitchX, 45.0);
        EXPECT_LT(g.bubbleWidth, g.pitchX - 10);
        EXPECT_LT(g.bubbleHeight, g.pitchY - 8);
    }
}

TEST(CameraCards, EveryChoiceHasItsOwnCellAndTheTimingMarksFindIt)
{
    for (const CameraCard& card : cameraCards()) {
        SCOPED_TRACE(card.code);
        const Layout k = cameraCardLayout(card);
        std::set<std::pair<int, int>> cells;
        std::map<int, double> rowY, columnX;
        for (const Item& item : k.items)
            for (const Choice& c : item.choices) {
                if (c.type == kTypeRowMark && item.number <= k.rowCount) rowY[item.number] = c.centreY;
                if (c.type == kTypeColumnMark && item.number <= k.columnCount) columnX[item.number] = c.centreX;
            }
        ASSERT_EQ(int(rowY.size()), k.rowCount);
        ASSERT_EQ(int(columnX.size()), k.columnCount);
        for (const Item& item : k.items)
            for (const Choice& c : item.choices) {
                if (c.type == kTypeRowMark || c.type == kTypeColumnMark) continue;
                EXPECT_TRUE(cells.insert({c.gridX, c.gridY}).second) << c.gridX << "," << c.gridY;
                ASSERT_GE(c.gridX, 1);
                ASSERT_LE(c.gridX, k.columnCount);
                ASSERT_GE(c.gridY, 1);
                ASSERT_LE(c.gridY, k.rowCount);
                EXPECT_NEAR(c.centreX, columnX[c.gridX], 1e-12);
                EXPECT_NEAR(c.centreY, rowY[c.gridY], 1e-12);
                EXPECT_NE(c.valueCode, 0);
                // Inside the reader's inner frame: right of the first column mark, left of the row marks.
                EXPECT_LT(c.centreX + c.width / 2, k.items.back().choices.front().centreX + 1.0);
            }
        EXPECT_EQ(k.choiceCount() - (k.rowCount + 1) - (k.columnCount + 1),
                  card.questions * card.choices + card.studentDigits * 10 + (card.booklet ? 4 : 0));
    }
}

TEST(CameraCards, MarksLandOnTheCardsBubblesInCameraFrames)
{
    for (const CameraCard& card : cameraCards()) {
        SCOPED_TRACE(card.code);
        CameraRequest r;
        r.card = card.code;
        r.seed = 3;
        r.degradations.rotateDegrees = 2.0;
        r.degradations.perspective = 0.01;
        for (int q = 0; q < card.questions; ++q) r.marks.answers += char('A' + q % card.choices);
        r.marks.student = "3907";
        if (card.booklet) r.marks.booklet = 'C';
        cv::Mat h;
        const cv::Mat frame = renderCameraFrame(r, &h);
        ASSERT_EQ(frame.size(), cv::Size(640, 480));
        cv::Mat grey;
        cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
        const CardGeometry g = cardGeometry(card);
        auto at = [&](std::pair<int, int> cell) {
            const cv::Point2d p =
                mapPoint(h, {g.cellCentre(cell.first, cell.second).x, g.cellCentre(cell.first, cell.second).y});
            return double(grey.at<uchar>(cv::Point(int(std::lround(p.x)), int(std::lround(p.y)))));
        };
        for (int q : {1, card.questions / 2, card.questions}) {
            const int marked = (q - 1) % card.choices;
            EXPECT_LT(at(g.questionCell(q, marked)), 110.0) << q;
            EXPECT_GT(at(g.questionCell(q, (marked + 1) % card.choices)), 150.0) << q;
        }
        EXPECT_LT(at(g.digitCell(1, 9)), 110.0);
        EXPECT_GT(at(g.digitCell(1, 8)), 150.0);
        if (card.booklet) {
            EXPECT_LT(at(g.bookletCell(2)), 110.0);
        }
        // Timing marks black.
        const cv::Point2d m = mapPoint(h, {g.rowMarkCentre(g.rows).x, g.rowMarkCentre(g.rows).y});
        EXPECT_LT(grey.at<uchar>(cv::Point(int(m.x), int(m.y))), 110);
    }
}

TEST(CameraCards, RejectMarksTheCardCannotHold)
{
    CameraRequest r;
    r.card = 40; // three choices, no booklet
    r.marks.answers = "ABD";
    EXPECT_THROW(renderCameraFrame(r), std::invalid_argument);
    r.marks.answers = "ABC";
    r.marks.booklet = 'A';
    EXPECT_THROW(renderCameraFrame(r), std::invalid_argument);
    r.marks.booklet = 0;
    r.marks.answers = std::string(61, 'A');
    EXPECT_THROW(renderCameraFrame(r), std::invalid_argument);
    r.card = 99;
    r.marks.answers = "A";
    EXPECT_THROW(renderCameraFrame(r), std::invalid_argument);
}

TEST(LayoutTable, NumbersTheReaderReservesAreNotReused)
{
    const std::vector<Layout> layouts = templateLayouts();
    std::set<int> numbers;
    for (const Layout& k : layouts) {
        SCOPED_TRACE(k.keyNumber);
        EXPECT_TRUE(numbers.insert(k.keyNumber).second) << "layout number used twice";
        // 1000 is the base layout's number after a template switch; converted templates answer to
        // 70, and the template ids we hand out must not name a card.
        EXPECT_NE(k.keyNumber, 1000);
        EXPECT_NE(k.keyNumber, sheet::kTemplateId);
        if (k.keyNumber == scanner::kLayoutNumber) continue;
        // The school models are read by their row-mark strip with the reader's row count, and take
        // their columns from choices at fixed cells; they carry no timing items.
        const std::map<int, int> stripRows = {{'D', 58}, {'@', 61}, {':', 56}, {'<', 58}};
        if (stripRows.count(k.keyNumber) != 0) {
            EXPECT_EQ(k.rowCount, stripRows.at(k.keyNumber));
            for (const sheet::Cell& cell : stripColumnCells(stripForm(k.keyNumber)))
                EXPECT_NE(k.findChoiceAtCell(cell.column, cell.row), nullptr) << cell.column << "," << cell.row;
            for (const Item& item : k.items) {
                EXPECT_NE(item.mode, kModeRowTiming);
                EXPECT_NE(item.mode, kModeColumnTiming);
                for (const Choice& c : item.choices) {
                    EXPECT_GE(c.gridX, 1);
                    EXPECT_LE(c.gridX, k.columnCount);
                    EXPECT_GE(c.gridY, 1);
                    EXPECT_LE(c.gridY, k.rowCount);
                }
            }
            continue;
        }
        // Below 7 a layout is accepted by counting printed marks against its choices: only the
        // printed-mark card sits there, and it has no timing marks.
        if (k.keyNumber == printedMarkCard().code) {
            EXPECT_LT(k.keyNumber, 7);
            for (const Item& item : k.items) EXPECT_TRUE(item.mode != kModeRowTiming && item.mode != kModeColumnTiming);
            continue;
        }
        EXPECT_GE(k.keyNumber, 7);
        int rowMarks = 0, columnMarks = 0;
        for (const Item& item : k.items) {
            if (item.mode == kModeRowTiming && item.number <= k.rowCount) ++rowMarks;
            if (item.mode == kModeColumnTiming && item.number <= k.columnCount) ++columnMarks;
        }
        EXPECT_EQ(rowMarks, k.rowCount);
        EXPECT_EQ(columnMarks, k.columnCount);
        EXPECT_EQ(k.markCount, rowMarks + columnMarks);
    }
    EXPECT_EQ(layouts.front().keyNumber, scanner::kLayoutNumber);
    EXPECT_EQ(numbers.size(), 3u + stripForms().size() + cameraCards().size()); // 70, 66, the printed-mark card
}

// Exams of the national scoring kinds go to code 59 alone, whose reader counts 54 timing marks.
// Beside a four-digit number no grid of 54 marks holds more than 125 five-choice questions in
// blocks, so such an exam above 125 questions has no card: the program must refuse its camera
// reading rather than read a card that cannot hold it.
TEST(CameraCards, FiftyFourMarksHoldAtMostOneHundredTwentyFiveFiveChoiceQuestions)
{
    const int marks = cameraCard(59).markCount;
    ASSERT_EQ(marks, 54);
    int best = 0;
    for (int rows = 10; rows < marks; ++rows) {
        const int blocks = (marks - rows - 4) / 5; // columns left after the number's four
        best = std::max(best, blocks * rows);
    }
    EXPECT_EQ(best, 125);
    EXPECT_EQ(cameraCard(59).questions, best);
    EXPECT_EQ(cameraCard(59).choices, 5);
}
