// The in-class student view: a stored sheet's sentence, picture and grid;
// Space clears and Esc also ends the in-class mode whatever has the focus;
// the picture by the 70 and 35 thresholds; the sentence with or without
// the booklet letter by the exam's booklet count.

#include "app/support/lists_fixture.h"

#include "app/platform/qt_app.h"

#include "reading/student_view.h"

#include "model/language_file.h"
#include "model/roster_records.h"
#include "model/ui_text_tables.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

namespace zembrik {
namespace {

using test::AddInstance;
using test::AddSheet;
using test::MakeExam;

// Gives each test a shown view, a text table with known sentences and a builder for sheets with a
// chosen number of right answers. The application is declared before the view because a widget
// needs it to exist first.
struct ViewFixture : ::testing::Test {
    test::QtApp app;
    StudentViewForm view;
    int left = 0;
    Student pupil{};

    void SetUp() override
    {
        // Messages 55 and 56 with the booklet letter and without.
        std::shared_ptr<TextTableSet> set;
        std::string xml = "<Zembrik><Language><Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/>"
                          "<Object><Name>Message</Name>";
        // Fills positions 0 to 54 with placeholders, so the two sentences added next land at 55
        // and 56, counted from zero.
        for (int n = 0; n < 55; ++n) xml += "<Caption>m" + std::to_string(n) + "</Caption>";
        // The values are first name, last name, questions, right, wrong, blank and score; the
        // first sentence adds the booklet letter.
        xml += "<Caption>%s %s %d %d %d %d %.1f [%s]</Caption><Caption>%s %s %d %d %d %d %.1f</Caption>";
        xml += "</Object></Form></Language></Zembrik>";
        ASSERT_TRUE(ParseLanguageText(xml, set));
        InstallTextTables(set);
        pupil.SID = 5;
        pupil.Name = u"Ayşe";
        pupil.Last = u"Öztürk";
        view.onLeave = [this] { ++left; };
        view.resize(900, 600);
        view.show();
    }
    // The text tables are shared by the process, so they are taken out again before another test
    // runs.
    void TearDown() override { ClearTextTables(); }

    // A 20-question exam with `keys` booklets; `right` answers right of 20.
    AnswerViewContent sheet(int keys, int right)
    {
        std::vector<std::u16string> keyTexts(static_cast<std::size_t>(keys), std::u16string(20, u'A'));
        // The exam is kept in the fixture so that it outlives this call; a later call replaces it.
        exam_ = MakeExam(13, 0, {12, 8}, keyTexts);
        std::u16string answers(20, u'_');
        for (int i = 0; i < right; ++i) answers[static_cast<std::size_t>(i)] = u'A';
        // Question 20 is answered wrong unless all are right. With 15 right this leaves 1 wrong
        // and 4 blank, with 10 right 1 wrong and 9 blank.
        if (right < 20) answers[19] = u'C';
        // The sheet's booklet is the last one, so two booklets give B. The id 5 is the pupil's
        // own.
        Scan* s = AddSheet(AddInstance(exam_.get(), 1), 5, keys, answers);
        return BuildAnswerView(exam_.get(), pupil, s, {});
    }

    ExamPtr exam_;
};

TEST_F(ViewFixture, ASheetFillsSentencePictureAndGrid)
{
    const AnswerViewContent v = sheet(1, 15);
    ASSERT_TRUE(v.shown);
    view.ShowSheet(v);
    // 15 of 20 right gives 75.0, which lies above 70 and so shows the good picture.
    EXPECT_EQ(view.Memo1->toPlainText(), QStringLiteral("Ayşe Öztürk 20 15 1 4 75.0"));
    EXPECT_TRUE(view.GoodImage->isVisibleTo(&view));
    EXPECT_FALSE(view.NeutralImage->isVisibleTo(&view));
    // Row 0 holds the headings, so question n of a section is in row n. The numbers run to 12, the
    // length of the longer section.
    EXPECT_EQ(view.StResultGrid->item(1, 0)->text(), QStringLiteral("1."));
    EXPECT_EQ(view.StResultGrid->item(12, 0)->text(), QStringLiteral("12."));
    EXPECT_EQ(view.StResultGrid->item(0, 2)->text(), QStringLiteral("Böl"));
    EXPECT_EQ(view.StResultGrid->item(1, 2)->text(), QStringLiteral("A"));
    EXPECT_EQ(view.StResultGrid->item(1, 3)->text(), QString(QChar(0x2713)));
    EXPECT_EQ(view.StResultGrid->item(1, 3)->foreground().color(), QColor(0, 128, 0));
    // The second section's last answer, wrong, in red.
    EXPECT_EQ(view.StResultGrid->item(8, 5)->text(), QStringLiteral("C"));
    // Question 20 is the second section's eighth, as the first section takes 12. The answers of
    // the two sections are in columns 2 and 5.
    EXPECT_EQ(view.StResultGrid->item(8, 5)->foreground().color(), QColor(Qt::red));
    // A blank of the second section in white.
    EXPECT_EQ(view.StResultGrid->item(4, 5)->text(), QStringLiteral("_"));
    // Question 16 is the first blank after 15 right answers: 12 in the first section and then row
    // 4 of the second.
    EXPECT_EQ(view.StResultGrid->item(4, 5)->foreground().color(), QColor(Qt::white));
}

TEST_F(ViewFixture, BookletCountChoosesTheSentence)
{
    // 50.0 lies between the two thresholds, hence the neutral picture.
    view.ShowSheet(sheet(2, 10));
    EXPECT_EQ(view.Memo1->toPlainText(), QStringLiteral("Ayşe Öztürk 20 10 1 9 50.0 [B]"));
    EXPECT_TRUE(view.NeutralImage->isVisibleTo(&view));
}

TEST_F(ViewFixture, PictureByStrictThresholds)
{
    // A score exactly on a threshold belongs to the lower picture: 70.0 is neutral and 35.0 is
    // bad, while half a point more moves each one up.
    for (auto [score, picture] : {std::pair{70.5, ViewPicture::Good}, std::pair{70.0, ViewPicture::Neutral},
                                  std::pair{35.5, ViewPicture::Neutral}, std::pair{35.0, ViewPicture::Bad}}) {
        AnswerViewContent v = sheet(1, 10);
        // The sheet's own score of 50 is overwritten, and the picture is set with it because the
        // view is given both values.
        v.score = score;
        v.picture = PictureOfScore(score);
        ASSERT_EQ(v.picture, picture) << score;
        view.ShowSheet(v);
        EXPECT_EQ(view.GoodImage->isVisibleTo(&view), picture == ViewPicture::Good) << score;
        EXPECT_EQ(view.NeutralImage->isVisibleTo(&view), picture == ViewPicture::Neutral) << score;
        EXPECT_EQ(view.BadImage->isVisibleTo(&view), picture == ViewPicture::Bad) << score;
    }
}

TEST_F(ViewFixture, SpaceClearsEscAlsoLeavesWhateverHasTheFocus)
{
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    view.showFrame(frame);
    EXPECT_FALSE(view.StudentVideoView->pixmap().isNull());
    view.ShowSheet(sheet(1, 15));
    // An ordinary key changes nothing. The keys go to the grid and to the sentence box in turn, to
    // show that the child holding the focus does not swallow them.
    QTest::keyClick(view.StResultGrid, Qt::Key_A);
    EXPECT_FALSE(view.Memo1->toPlainText().isEmpty());
    QTest::keyClick(view.Memo1, Qt::Key_Space);
    EXPECT_TRUE(view.Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(view.StResultGrid->item(1, 0)->text().isEmpty());
    EXPECT_FALSE(view.GoodImage->isVisibleTo(&view));
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(left, 0);
    // The camera picture stays.
    EXPECT_FALSE(view.StudentVideoView->pixmap().isNull());
    // Filled again so that the clearing by Esc can be seen, as Space has already emptied the view.
    view.ShowSheet(sheet(1, 15));
    QTest::keyClick(view.StResultGrid, Qt::Key_Escape);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(view.Memo1->toPlainText().isEmpty());
}

} // namespace
} // namespace zembrik
