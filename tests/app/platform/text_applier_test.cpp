// Applying language texts to the controls.

#include "model/language_file.h"
#include "platform/file_dialog_filter.h"
#include "platform/labeled_edit.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"
#include "qt_app.h"
#include "text_demo_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

namespace zembrik {
namespace {

const std::filesystem::path kFixtures = ZEMBRIK_FIXTURES_DIR;

// Reads a language file and reports a parse error as a test failure. The check is non-fatal
// because gtest's fatal ones need a void function; the set may thus come back null, and the caller
// has to test it before use.
std::shared_ptr<TextTableSet> Load(const std::filesystem::path& path)
{
    std::shared_ptr<TextTableSet> set;
    StoreResult r = ParseLanguageFile(path, set);
    EXPECT_TRUE(r) << r.error;
    return set;
}

// Wraps the given objects in the smallest language document with a single form. The form's caption
// is fixed to Başlık, which is the window title the tests below look for; form must match the name
// later passed to ApplyFormTexts or FindTextTable.
std::shared_ptr<TextTableSet> Parse(const std::string& objects, const char* form = "F")
{
    std::shared_ptr<TextTableSet> set;
    StoreResult r = ParseLanguageText(std::string("<a><Language><Form><Name>") + form +
                                          "</Name><Caption>Başlık</Caption>" + objects + "</Form></Language></a>",
                                      set);
    EXPECT_TRUE(r) << r.error;
    return set;
}

// Looks through all descendants for a control of this class and object name. A miss is reported
// with the name before the null pointer goes back, so the log tells which control was not there.
template <class T>
T* Find(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The texts one language file should put on TextDemoWindow. They have to agree with the fixture
// text_demo_<code>.xml word for word.
struct DemoTexts {
    const char* code;
    // The initialisers below go by position and nearly all members are QString, so the compiler
    // cannot notice two that are swapped. A new member needs its value at the same place in both
    // languages.
    QString title, label, labelHint, staticOther, panel, save, saveHint, zoom, zoomHint, check, radio, group, edit,
        editHint, firstItem, secondItem, memoLast, column1, chart, leftAxis, bottomAxis, series2, tab1, tab2, exit,
        exitHint, file, open, saveFilter;
};

// The code tr selects the fixture file and also names the test case and the picture. The last two
// strings are in Qt's filter form, with patterns in brackets and ;; between entries, since that is
// what filter() is compared with.
const DemoTexts kTurkish{"tr",
                         u"Dil Dosyası Örneği — çğıİöşü"_qs,
                         u"Öğrencinin adı ve soyadı:"_qs,
                         u"İpucu: büyük İ ve küçük ı"_qs,
                         u"Öğretmen görünümü: şube seçiniz"_qs,
                         u"Okuma sürüyor: çıktı bekleniyor"_qs,
                         u"Değişiklikleri Kaydet"_qs,
                         u"Ayarları diske yazar"_qs,
                         u"Büyüt"_qs,
                         u"Görüntüyü büyütür"_qs,
                         u"Beni hatırla (şifre anahtarlıkta saklanır)"_qs,
                         u"Art arda iki okuma"_qs,
                         u"Okuma Seçenekleri"_qs,
                         u"Okul numarası"_qs,
                         u"Sekiz haneli kurum kodu"_qs,
                         u"Sınav türü: Deneme"_qs,
                         u"Sınav türü: Ünite testi"_qs,
                         u"3. Sonuçları öğrenci listesinde görün; düzeltmeleri işaretleyin."_qs,
                         u"Doğru"_qs,
                         u"Şube Başarı Grafiği"_qs,
                         u"Başarı yüzdesi"_qs,
                         u"Sorular"_qs,
                         u"Okul ortalaması"_qs,
                         u"Sınavlar"_qs,
                         u"Raporlar ve Çıktılar"_qs,
                         u"Çıkış"_qs,
                         u"Programı kapatır"_qs,
                         u"Dosya"_qs,
                         u"Veritabanı dosyaları (*.xml);;Tüm dosyalar (*.*)"_qs,
                         u"Excel çalışma kitabı (*.xlsx)"_qs};

// Exams, Exit and File are also the captions TextDemoWindow is built with, so here these three
// would match even if nothing were applied; the Turkish set is the one that shows the change.
const DemoTexts kEnglish{"en",
                         u"Language File Sample"_qs,
                         u"Student's first and last name:"_qs,
                         u"As on the answer sheet"_qs,
                         u"Teacher view: pick a class"_qs,
                         u"Reading in progress: waiting for output"_qs,
                         u"Save Changes"_qs,
                         u"Writes the settings to disk"_qs,
                         u"Zoom"_qs,
                         u"Enlarges the image"_qs,
                         u"Remember me (password kept in the keyring)"_qs,
                         u"Two reads in a row"_qs,
                         u"Reading Options"_qs,
                         u"School number"_qs,
                         u"Eight-digit institution code"_qs,
                         u"Exam type: Practice"_qs,
                         u"Exam type: Unit test"_qs,
                         u"3. Check the results in the student list and mark corrections."_qs,
                         u"Correct"_qs,
                         u"Class Success Chart"_qs,
                         u"Success rate"_qs,
                         u"Questions"_qs,
                         u"School average"_qs,
                         u"Exams"_qs,
                         u"Reports and Printouts"_qs,
                         u"Exit"_qs,
                         u"Closes the program"_qs,
                         u"File"_qs,
                         u"Database files (*.xml);;All files (*.*)"_qs,
                         u"Excel workbook (*.xlsx)"_qs};

class DemoWindowTest : public ::testing::TestWithParam<DemoTexts> {
protected:
    // Made before the test body runs and destroyed after it, so the application outlives the
    // window in the test; Qt widgets cannot exist without one.
    test::QtApp app_;
};

TEST_P(DemoWindowTest, EveryControlKindTakesItsTextsAndIsGrabbed)
{
    const DemoTexts& t = GetParam();
    auto set = Load(kFixtures / "platform" / (std::string("text_demo_") + t.code + ".xml"));
    // Fatal, because Load may return null and the set is dereferenced next.
    ASSERT_TRUE(set);
    test::TextDemoWindow w;
    // The context carries user type 3. The static text InfoText is expected to show the wording
    // for other users, as in the test of static texts further down, where type 8 gets the first
    // caption and type 2 the second.
    ApplyFormTexts(*set, &w, "TextDemoForm", TextApplyContext{3});

    EXPECT_EQ(w.windowTitle(), t.title);
    EXPECT_EQ(Find<QLabel>(w, "NameLabel")->text(), t.label);
    EXPECT_EQ(Find<QLabel>(w, "NameLabel")->toolTip(), t.labelHint);
    EXPECT_EQ(Find<QLabel>(w, "InfoText")->text(), t.staticOther);
    EXPECT_EQ(Find<QLabel>(w, "StatusPanel")->text(), t.panel);
    EXPECT_EQ(Find<QPushButton>(w, "SaveBtn")->text(), t.save);
    EXPECT_EQ(Find<QPushButton>(w, "SaveBtn")->toolTip(), t.saveHint);
    EXPECT_EQ(Find<QToolButton>(w, "ZoomBtn")->text(), t.zoom);
    EXPECT_EQ(Find<QToolButton>(w, "ZoomBtn")->toolTip(), t.zoomHint);
    EXPECT_EQ(Find<QCheckBox>(w, "RememberChk")->text(), t.check);
    EXPECT_EQ(Find<QRadioButton>(w, "Succ2")->text(), t.radio);
    EXPECT_EQ(Find<QGroupBox>(w, "OptionsGroup")->title(), t.group);
    // A LabeledEdit takes its texts in two places: the caption goes to its label and the hint to
    // the edit box inside it.
    EXPECT_EQ(Find<LabeledEdit>(w, "SchoolEdit")->editLabel()->text(), t.edit);
    EXPECT_EQ(Find<LabeledEdit>(w, "SchoolEdit")->edit()->toolTip(), t.editHint);
    QComboBox* combo = Find<QComboBox>(w, "KindCombo");
    // Fatal, so that the item texts are not compared when the count is already wrong.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), t.firstItem);
    EXPECT_EQ(combo->itemText(1), t.secondItem);
    // Positions count from 0 while the ids in this list start at 1: the second item, at position
    // 1, has id 2.
    EXPECT_EQ(set->GetTextIdAtPosition("TextDemoForm", "KindCombo", 1), 2);
    // Each text of the memo is one line, so splitting at line breaks has to give three. The size
    // is checked first because memo[2] is read next.
    QStringList memo = Find<QPlainTextEdit>(w, "HelpMemo")->toPlainText().split(u'\n');
    ASSERT_EQ(memo.size(), 3);
    EXPECT_EQ(memo[2], t.memoLast);
    EXPECT_EQ(Find<QTreeWidget>(w, "ResultList")->headerItem()->text(1), t.column1);
    QChart* chart = Find<QChartView>(w, "SuccessChart")->chart();
    EXPECT_EQ(chart->title(), t.chart);
    EXPECT_EQ(chart->axes(Qt::Vertical).front()->titleText(), t.leftAxis);
    EXPECT_EQ(chart->axes(Qt::Horizontal).front()->titleText(), t.bottomAxis);
    // The window's chart is built with three unnamed series, so index 2 is the last one and its
    // name can come from the language file only.
    EXPECT_EQ(chart->series()[2]->name(), t.series2);
    // The tab widget has no object name and is found by its class, as the window holds just one.
    // The tab captions are listed in the file under the names of the pages, and the applier has to
    // find the tab that belongs to a page.
    auto* tabs = w.findChild<QTabWidget*>();
    EXPECT_EQ(tabs->tabText(0), t.tab1);
    EXPECT_EQ(tabs->tabText(1), t.tab2);
    EXPECT_EQ(Find<QAction>(w, "ExitItem")->text(), t.exit);
    EXPECT_EQ(Find<QAction>(w, "ExitItem")->toolTip(), t.exitHint);
    // A menu's caption sits on its menuAction, which is why the window gives the name FileMenu to
    // that action and the search is for a QAction.
    EXPECT_EQ(Find<QAction>(w, "FileMenu")->text(), t.file);
    EXPECT_EQ(Find<FileDialogFilter>(w, "OpenDlg")->filter(), t.open);
    EXPECT_EQ(Find<FileDialogFilter>(w, "SaveDlg")->filter(), t.saveFilter);

    // The picture for a person to look at; the title shows in the status bar.
    w.statusBar()->showMessage(w.windowTitle() + u"  |  "_qs + Find<QAction>(w, "ExitItem")->text());
    w.resize(1040, 720);
    w.show();
    // Lets Qt lay out and paint the shown window before the picture is taken.
    QApplication::processEvents();
    // The picture lands in the current directory; the language code in its name keeps the two runs
    // from overwriting each other.
    const QString file = QDir::current().absoluteFilePath(u"text_demo_"_qs + QString::fromLatin1(t.code) + u".png"_qs);
    QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(file));
}

// The code becomes the suffix of the test name, such as /tr. gtest accepts letters, digits and
// underscores there, so a code like pt-BR would not do.
INSTANTIATE_TEST_SUITE_P(Languages, DemoWindowTest, ::testing::Values(kTurkish, kEnglish),
                         [](const auto& info) { return std::string(info.param.code); });

TEST(TextApplier, AControlOfAnotherClassOrNoneIsLeftAlone)
{
    test::QtApp app;
    // Every entry misses its control: B is a push button, but the file lists it as a label and as
    // an unknown type, and L is a label listed as a speed button. The captions must stay, while
    // the form's own caption is still applied.
    auto set = Parse("<Object><Name>B</Name><Type>TLabel</Type><Caption>etiket</Caption></Object>"
                     "<Object><Name>B</Name><Type>TUnknown</Type><Caption>bilinmez</Caption></Object>"
                     "<Object><Name>L</Name><Type>TSpeedButton</Type><Caption>hız</Caption></Object>");
    QWidget form;
    auto* button = new QPushButton(u"önce"_qs, &form);
    button->setObjectName(u"B"_qs);
    auto* label = new QLabel(u"önce"_qs, &form);
    label->setObjectName(u"L"_qs);
    ApplyFormTexts(*set, &form, "F", {});
    EXPECT_EQ(button->text(), u"önce"_qs);
    EXPECT_EQ(label->text(), u"önce"_qs);
    EXPECT_EQ(form.windowTitle(), u"Başlık"_qs);
    const TextTable* t = set->FindTextTable("F", "B");
    // Passing means returning: a null control has to be skipped without a crash.
    ApplyTextTableToControl(*t, nullptr, {});
}

// The choice between captions by user type applies to exactly two entries. Type 8 gets the first
// and type 2 the second; with one or three captions type 2 gets the first, and with none the text
// is emptied.
TEST(TextApplier, AStaticTextOfTwoEntriesFollowsTheUserType)
{
    test::QtApp app;
    struct Case {
        const char* captions;
        int userType;
        QString shown;
    } cases[] = {
        {"<Caption>yönetici</Caption><Caption>diğer</Caption>", 8, u"yönetici"_qs},
        {"<Caption>yönetici</Caption><Caption>diğer</Caption>", 2, u"diğer"_qs},
        {"<Caption>tek</Caption>", 2, u"tek"_qs},
        {"<Caption>bir</Caption><Caption>iki</Caption><Caption>üç</Caption>", 2, u"bir"_qs},
        {"", 2, QString()},
    };
    for (const Case& c : cases) {
        auto set = Parse(std::string("<Object><Name>S</Name><Type>TStaticText</Type>") + c.captions + "</Object>");
        // The label starts as x, so the last case can tell an emptied text from one that was not
        // touched.
        QLabel label(u"x"_qs);
        ApplyTextTableToControl(*set->FindTextTable("F", "S"), &label, TextApplyContext{c.userType});
        EXPECT_EQ(label.text(), c.shown) << c.captions;
    }
}

TEST(TextApplier, ASpeedButtonsHintWinsOverItsSecondEntry)
{
    test::QtApp app;
    // The second caption would be a candidate for the tooltip; with a Hint in the file, the hint
    // must be taken and b must not show.
    auto set = Parse("<Object><Name>S</Name><Type>TSpeedButton</Type><Caption>a</Caption><Caption>b</Caption>"
                     "<Hint>ipucu</Hint></Object>");
    QToolButton b;
    ApplyTextTableToControl(*set->FindTextTable("F", "S"), &b, {});
    EXPECT_EQ(b.toolTip(), u"ipucu"_qs);
}

TEST(TextApplier, AHintIsClearedWhenTheFileHasNone)
{
    test::QtApp app;
    auto set = Parse("<Object><Name>C</Name><Type>TCheckBox</Type><Caption>seç</Caption></Object>");
    QCheckBox box;
    // A tooltip set beforehand, as a form's design would do. The file has no Hint for the box, and
    // the expected result is an empty tooltip, not the old one.
    box.setToolTip(u"tasarımdan"_qs);
    ApplyTextTableToControl(*set->FindTextTable("F", "C"), &box, {});
    EXPECT_EQ(box.toolTip(), QString());
}

TEST(TextApplier, ListColumnsBeyondTheViewAreIgnored)
{
    test::QtApp app;
    // Three captions for a view of two columns.
    auto set = Parse("<Object><Name>V</Name><Type>TListView</Type><Caption>a</Caption><Caption>b</Caption>"
                     "<Caption>c</Caption></Object>");
    QTreeWidget tree;
    tree.setColumnCount(2);
    ApplyTextTableToControl(*set->FindTextTable("F", "V"), &tree, {});
    EXPECT_EQ(tree.headerItem()->text(0), u"a"_qs);
    EXPECT_EQ(tree.headerItem()->text(1), u"b"_qs);
    // Writing a header text past the last column makes a QTreeWidget grow by a column, so the
    // count is checked as well as the texts.
    EXPECT_EQ(tree.columnCount(), 2);
}

TEST(StartupForms, TablesOfTheSixFormsSetTheCaptionEvenWithoutTheirObject)
{
    test::QtApp app;
    // The set names an object that the form does not have. The form's caption must be applied all
    // the same.
    auto set = Parse("<Object><Name>Missing</Name><Type>TLabel</Type><Caption>x</Caption></Object>", "mainWin");
    std::shared_ptr<TextTableSet> other =
        Parse("<Object><Name>L</Name><Type>TLabel</Type><Caption>y</Caption></Object>", "SomeFrame");
    QWidget main;
    QWidget frame;
    auto* label = new QLabel(u"önce"_qs, &frame);
    label->setObjectName(u"L"_qs);
    // Forms are registered by name first and texts applied afterwards. Each call passes one set,
    // and a registered form is touched only if the set has a table for it.
    StartupForms forms;
    forms.setForm("mainWin", &main);
    forms.setForm("SomeFrame", &frame); // not a start-up form: ignored
    forms.ApplyAllTextTables(*set, {});
    forms.ApplyAllTextTables(*other, {});
    EXPECT_EQ(main.windowTitle(), u"Başlık"_qs);
    EXPECT_EQ(label->text(), u"önce"_qs);
    // The other set also holds the caption Başlık for SomeFrame, so an empty title shows that the
    // frame was really passed over.
    EXPECT_EQ(frame.windowTitle(), QString());
}

// Names and patterns alternate between the pipes. In Excel|*.xls;*.xlsx|Tümü|*.* the first pair
// becomes Excel (*.xls *.xlsx), with the semicolon turned into a space, the second becomes Tümü
// (*.*), and ;; joins them. A filter without a pipe passes unchanged, and an empty one stays
// empty.
TEST(FileDialogFilter, PipeFiltersBecomeQtFilters)
{
    test::QtApp app;
    struct Case {
        QString in, out;
    } cases[] = {
        {u"Metin|*.txt"_qs, u"Metin (*.txt)"_qs},
        {u"Excel|*.xls;*.xlsx|Tümü|*.*"_qs, u"Excel (*.xls *.xlsx);;Tümü (*.*)"_qs},
        {u"*.csv"_qs, u"*.csv"_qs},
        {QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(ToQtFileFilter(c.in), c.out) << c.in.toStdString();
}

} // namespace
} // namespace zembrik
