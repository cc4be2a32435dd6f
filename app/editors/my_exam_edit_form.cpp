/*
 * Runs the window in which one exam's definition is entered: header, section rows, booklet keys
 * and the smaller dialogs opened from it. Opening copies a listed exam into working_, or builds a
 * fresh one there, and the controls and dialogs work on that copy. Storing runs through
 * PrepareStore, which commits typed text and checks the copy; after that the copy is either
 * appended to the exam list as a new record or written over the listed one. Closing compares the
 * copy with the definition text taken at opening to see what is unstored, then closes the dialogs
 * before freeing the copy they point to.
 */
#include "editors/my_exam_edit_form.h"

#include "editors/answer_key_rules.h"
#include "editors/booklet_orders.h"
#include "editors/editor_close_question.h"
#include "editors/editor_texts.h"
#include "editors/exam_save_rules.h"
#include "editors/my_exam_weights_edit_form.h"
#include "editors/my_set_edit_form.h"
#include "editors/my_subsection_edit_form.h"
#include "editors/my_topic_edit_form.h"
#include "editors/session_layouts.h"
#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/message_texts.h"
#include "model/record_copies.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"
#include "scoring/instance_evaluation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <ctime>

namespace zembrik {

namespace {

// The buddy is the field that a label's & shortcut moves the focus to. Column headings and other
// plain captions pass none.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (buddy != nullptr) label->setBuddy(buddy);
    return label;
}

QComboBox* NewCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

// The length limit is counted in characters. For name fields the callers pass the capacity of the
// record's text, so what can be typed also fits the record.
QLineEdit* NewEdit(QWidget* parent, const QString& name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// Strong focus lets a click take the focus as well as Tab; by default a tool button takes it by
// Tab alone.
QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// Builds one line of the two-line question ruler, one character per question. Question 12 is a
// blank in the tens line and '2' in the units line; question 20 is '2' over '0'. The tens digit is
// taken modulo 10, so question 100 shows '0' over '0'.
QString Ruler(bool tens)
{
    QString text;
    for (int i = 1; i <= kMaxKeyQuestions; ++i) {
        if (tens)
            text += i % 10 == 0 ? QChar(u'0' + (i / 10) % 10) : QChar(u' ');
        else
            text += QChar(u'0' + i % 10);
    }
    return text;
}

} // namespace

MyExamEditForm* OpenNewMyExamEditor(ExamEditorHost& host, QWidget* owner) { return OpenMyExamEditor(host, owner, 0); }

// Id 0 asks for a new exam. An id that is not found, or a host without lists, ends the same way,
// because the form takes a null exam as "new". The form copies the exam it is given, so the listed
// record stays untouched until a store.
MyExamEditForm* OpenMyExamEditor(ExamEditorHost& host, QWidget* owner, int examId)
{
    const Exam* exam = examId != 0 && host.lists != nullptr ? FindMyExam(*host.lists, examId) : nullptr;
    auto* editor = new MyExamEditForm(host, owner, exam);
    // FormClose compares this pointer with itself, so the editor opened last is the one that may
    // detach the key reader.
    host.currentExamEditor = editor;
    editor->show();
    host.examEditorOpen = true;
    // The reader is handed the editor's own view and key fields. They must not outlive the editor,
    // which is why FormClose attaches nulls in their place.
    if (host.attachKeyReader) host.attachKeyReader(&editor->keyView(), &editor->keyFields());
    return editor;
}

// The order matters: opening fills widgets, so they must exist first, and the language texts must
// be in place before the evaluation kind is looked up among them and before the exam's name is
// added to the window title.
MyExamEditForm::MyExamEditForm(ExamEditorHost& host, QWidget* owner, const Exam* exam)
    : QWidget(owner, Qt::Window), host_(host)
{
    setObjectName(kExamEditFormName);
    setWindowTitle(QStringLiteral("Cevap Anahtarı Girişi"));
    BuildControls();
    ApplyLanguageTexts();
    if (exam != nullptr)
        OpenExam(exam);
    else
        OpenNewExam();
    UpdateSaveButtons();
    CommitPendingEdits();
    UpdateCountSum();
    // Taken last, after pending edits are committed, so that whatever opening itself does to the
    // copy is not later counted as a change by the user.
    opened_ = ExamDefinitionText(*working_);
    if (host_.startVideo) host_.startVideo();
}

MyExamEditForm::~MyExamEditForm() = default;

// Creates the controls, lays them out, connects them and sets the tab order. No exam data is read
// here; OpenExam or OpenNewExam fills the fields afterwards.
void MyExamEditForm::BuildControls()
{
    ExamCodeEdit = NewEdit(this, "ExamCodeEdit", WText<50>::capacity);
    ExamNameEdit = NewEdit(this, "ExamNameEdit", WText<100>::capacity);
    ETypeSelect = NewCombo(this, "ETypeSelect",
                           {QStringLiteral("Basit"), QStringLiteral("Bileşik"), QStringLiteral("Ders"),
                            QStringLiteral("Konu Testi"), QStringLiteral("SBS")});
    QStringList grades;
    for (int g = 1; g <= 8; ++g) grades << QStringLiteral("%1. Sınıf").arg(g);
    grades << QStringLiteral("Lise Hz.") << QStringLiteral("Lise 1") << QStringLiteral("Lise 2")
           << QStringLiteral("Lise 3") << QStringLiteral("Lise 4");
    GradeSelect = NewCombo(this, "GradeSelect", grades);
    EvalSelect = NewCombo(this, "EvalSelect", {QStringLiteral("Puan"), QStringLiteral("SBS")});
    NoWrongsPerTrue = NewCombo(this, "NoWrongsPerTrue", {"--", "2", "3", "4", "5"});
    SectionCount = NewCombo(this, "SectionCount", {"1", "2", "3", "4", "5", "6", "7", "8"});
    SessionCnt = NewCombo(this, "SessionCnt", {"1", "2", "3", "4", "5", "6"});
    TotalQLbl = NewLabel(this, "TotalQLbl", QStringLiteral("100"));

    auto* header = new QGridLayout;
    header->addWidget(NewLabel(this, "ExamCodeLbl", QStringLiteral("&Kodu"), ExamCodeEdit), 0, 0);
    header->addWidget(ExamCodeEdit, 0, 1);
    header->addWidget(NewLabel(this, "ExamNameLbl", QStringLiteral("&Adı"), ExamNameEdit), 0, 2);
    header->addWidget(ExamNameEdit, 0, 3);
    header->setColumnStretch(3, 1);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(NewLabel(this, "ETypeLbl", QStringLiteral("&Tür"), ETypeSelect));
    kinds->addWidget(ETypeSelect);
    kinds->addSpacing(12);
    kinds->addWidget(NewLabel(this, "GradeLbl", QStringLiteral("&Sınıf"), GradeSelect));
    kinds->addWidget(GradeSelect);
    kinds->addSpacing(12);
    kinds->addWidget(NewLabel(this, "EvalLbl", QStringLiteral("&Değerlendirme"), EvalSelect));
    kinds->addWidget(EvalSelect);
    kinds->addSpacing(12);
    kinds->addWidget(NewLabel(this, "NoWrongsLbl", QStringLiteral("&Yanlış/(1 Doğru)"), NoWrongsPerTrue));
    kinds->addWidget(NoWrongsPerTrue);
    kinds->addStretch();
    header->addLayout(kinds, 1, 0, 1, 4);

    auto* sections = new QGridLayout;
    sections->addWidget(NewLabel(this, "SectionCountLbl", QStringLiteral("&Bölüm Sayısı"), SectionCount), 0, 0, 1, 2);
    sections->addWidget(SectionCount, 0, 2);
    sections->addWidget(NewLabel(this, "SessionCntLbl", QStringLiteral("&Oturum Sayısı"), SessionCnt), 0, 3, 1, 1);
    sections->addWidget(SessionCnt, 0, 4);
    sections->addWidget(NewLabel(this, "SectNoLbl", QStringLiteral("No")), 1, 0);
    sections->addWidget(NewLabel(this, "SectNameLbl", QStringLiteral("Bölüm Adı")), 1, 1);
    sections->addWidget(NewLabel(this, "SectQLbl", QStringLiteral("Soru")), 1, 2);
    sections->addWidget(NewLabel(this, "SectSLbl", QStringLiteral("Otr.")), 1, 3);
    sections->addWidget(NewLabel(this, "SectWLbl", QStringLiteral("Değ.")), 1, 4);
    // Section numbers start at 1 and the arrays at 0, hence i = n - 1. Grid row 0 holds the two
    // count boxes and row 1 the headings, so section 1 sits in row 2 and the totals follow the
    // last section in row kEditorSections + 2.
    for (int n = 1; n <= kEditorSections; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        SectN[i] = NewEdit(this, QStringLiteral("Sect%1N").arg(n), 1);
        SectN[i]->setText(QString::number(n));
        SectN[i]->setReadOnly(true);
        SectN[i]->setFocusPolicy(Qt::NoFocus);
        SectN[i]->setFixedWidth(28);
        SectionName[i] = NewEdit(this, QStringLiteral("Section%1Name").arg(n), WText<100>::capacity);
        SectionQ[i] = NewEdit(this, QStringLiteral("Section%1Q").arg(n), 3);
        SectionQ[i]->setFixedWidth(48);
        SectS[i] = NewEdit(this, QStringLiteral("Sect%1S").arg(n), 2);
        SectS[i]->setAlignment(Qt::AlignRight);
        SectS[i]->setFixedWidth(40);
        WS[i] = NewEdit(this, QStringLiteral("W%1S").arg(n), 4);
        WS[i]->setAlignment(Qt::AlignRight);
        WS[i]->setFixedWidth(48);
        sections->addWidget(SectN[i], n + 1, 0);
        sections->addWidget(SectionName[i], n + 1, 1);
        sections->addWidget(SectionQ[i], n + 1, 2);
        sections->addWidget(SectS[i], n + 1, 3);
        sections->addWidget(WS[i], n + 1, 4);
        // The filter brings key releases in these fields to eventFilter, where the key handlers of
        // the row are called.
        for (QLineEdit* e : {SectionName[i], SectionQ[i], SectS[i], WS[i]}) e->installEventFilter(this);
        // textEdited fires for typing but not for setText, so filling the fields while opening an
        // exam marks nothing as pending. The other field connections rely on the same difference.
        connect(SectionName[i], &QLineEdit::textEdited, this, [this, i] { SetPending(SectionName[i], true); });
        connect(SectionQ[i], &QLineEdit::textEdited, this, [this, n] { SectionQChange(n); });
        connect(WS[i], &QLineEdit::textEdited, this, [this, n] { WSChange(n); });
        connect(SectS[i], &QLineEdit::textEdited, this, [this, n] { SectSChange(n); });
        // Rows start switched off; a new exam then turns on row 1 alone.
        SetRowActive(n, false, true);
    }
    // The sum of the counts stands just before the key's length.
    CountSumCaption = NewLabel(this, "CountSumCaption", toQString(GetText(kCountSumCaption)));
    CountSumLbl = NewLabel(this, "CountSumLbl", QString());
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(CountSumCaption);
    totals->addWidget(CountSumLbl);
    totals->addSpacing(24);
    totals->addWidget(NewLabel(this, "TotalQCaption", QStringLiteral("Soru :")));
    sections->addLayout(totals, kEditorSections + 2, 1);
    sections->addWidget(TotalQLbl, kEditorSections + 2, 2);
    sections->setColumnStretch(1, 1);
    sections->setRowStretch(kEditorSections + 3, 1);

    FibQuestionsEdit = NewToolButton(this, "FibQuestionsEdit", QStringLiteral("&Boşluk Doldurma ..."));
    EssayQuestionsEdit = NewToolButton(this, "EssayQuestionsEdit", QStringLiteral("Açık &Uçlu Sorular ..."));
    ExamTopicsBtn = NewToolButton(this, "ExamTopicsBtn", QStringLiteral("Soru Konuları ..."));
    ExamSubsectionsBtn = NewToolButton(this, "ExamSubsectionsBtn", QStringLiteral("Alt Bölümler ..."));
    ExamWeightsBtn = NewToolButton(this, "ExamWeightsBtn", QStringLiteral("Ağr.lar"));
    EnableKeyRead = new QCheckBox(QStringLiteral("Cevap Anahtarını Zembrik ile Oku"), this);
    EnableKeyRead->setObjectName("EnableKeyRead");
    AnswerKeyView = new QLabel(this);
    AnswerKeyView->setObjectName("AnswerKeyView");
    AnswerKeyView->setFixedSize(320, 240);
    AnswerKeyView->setStyleSheet("background-color: silver");
    auto* side = new QVBoxLayout;
    for (QToolButton* b : {FibQuestionsEdit, EssayQuestionsEdit, ExamTopicsBtn, ExamSubsectionsBtn, ExamWeightsBtn}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        side->addWidget(b);
    }
    side->addWidget(EnableKeyRead);
    side->addWidget(AnswerKeyView);
    side->addStretch();

    // Keys: a ruler over the four fields, so that letters line up with numbers.
    auto* keys = new QWidget;
    auto* keyGrid = new QGridLayout(keys);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(9);
    const QFontMetrics metrics(mono);
    const int margin = style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
    // Wide enough for kMaxKeyQuestions of the letter M in the fixed-width font, plus the margins
    // on both sides and a little room, so a full key shows without scrolling inside its field.
    const int keyWidth = metrics.horizontalAdvance(QString(kMaxKeyQuestions, QChar(u'M'))) + 2 * margin + 8;
    for (int t = 0; t < 2; ++t) {
        auto* ruler = NewLabel(keys, t == 0 ? "RulerTensLbl" : "RulerUnitsLbl", Ruler(t == 0));
        ruler->setFont(mono);
        // The indent starts the ruler where the text of the key fields starts. Without it, or with
        // another font, the numbers would drift away from the letters below them.
        ruler->setIndent(margin);
        keyGrid->addWidget(ruler, t, 1);
    }
    keyGrid->addWidget(NewLabel(keys, "BookletLbl", QStringLiteral("Kitapçık")), 0, 0);
    keyGrid->addWidget(NewLabel(keys, "QuestionsLbl", QStringLiteral("Sorular")), 1, 0);
    constexpr const char* kSetNames[] = {"SetAEdit", "SetBEdit", "SetCEdit", "SetDEdit"};
    constexpr const char* kSetLabels[] = {"SetALbl", "SetBLbl", "SetCLbl", "SetDLbl"};
    constexpr const char* kSetTexts[] = {"&A ", "B", "C", "D"};
    constexpr const char* kSetButtons[] = {"SetBEditBtn", "SetCEditBtn", "SetDEditBtn"};
    // k = 0 is booklet A and k = 1 to 3 are B to D. A has no order button, so the button arrays
    // are shifted by one: booklet C is SetEdits[2] but SetEditBtns[1].
    for (int k = 0; k < 4; ++k) {
        auto* edit = NewEdit(keys, kSetNames[k], kMaxKeyQuestions);
        edit->setFont(mono);
        edit->setFixedWidth(keyWidth);
        SetEdits[static_cast<std::size_t>(k)] = edit;
        keyGrid->addWidget(NewLabel(keys, kSetLabels[k], QString::fromLatin1(kSetTexts[k]), edit), k + 2, 0);
        keyGrid->addWidget(edit, k + 2, 1);
        if (k == 0) {
            connect(edit, &QLineEdit::textEdited, this, [this] { SetAEditChange(); });
        } else {
            // The handler takes the booklet number counted from 1, so the field of B (k = 1)
            // reports as 2.
            connect(edit, &QLineEdit::textEdited, this, [this, k] { SetOtherEditChange(k + 1); });
            auto* button = NewToolButton(keys, kSetButtons[k - 1], QString(QChar(u'A' + k)));
            SetEditBtns[static_cast<std::size_t>(k - 1)] = button;
            keyGrid->addWidget(button, k + 2, 2);
            // The buttons of B, C and D share one handler.
            connect(button, &QToolButton::clicked, this, &MyExamEditForm::SetBEditBtnClick);
        }
    }
    keyGrid->setColumnStretch(3, 1);
    auto* keyScroll = new QScrollArea(this);
    keyScroll->setObjectName("KeyScroll");
    // The scroll area takes ownership of the key panel, which was created without a parent.
    keyScroll->setWidget(keys);
    // The panel keeps its own width and is scrolled sideways when the window is narrower. Resizing
    // it to the window would squeeze the fixed-width key fields.
    keyScroll->setWidgetResizable(false);
    keyScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for all rows plus the horizontal bar, since vertical scrolling is switched off and a
    // row cut off below could not be reached.
    keyScroll->setFixedHeight(keys->sizeHint().height() + keyScroll->horizontalScrollBar()->sizeHint().height() + 4);

    RelExists = new QRadioButton(QStringLiteral("&E"), this);
    RelExists->setObjectName("RelExists");
    RelExists->setChecked(true);
    NoRelExists = new QRadioButton(QStringLiteral("&H"), this);
    NoRelExists->setObjectName("NoRelExists");
    auto* relation = new QHBoxLayout;
    relation->addWidget(NewLabel(this, "RelOpenLbl", QStringLiteral("(Çoklu Kitapçıklarda A İle İlişki Kur")));
    relation->addWidget(RelExists);
    relation->addWidget(NoRelExists);
    relation->addWidget(NewLabel(this, "RelCloseLbl", QStringLiteral(")")));
    relation->addStretch();

    NewMyExamBtn = new QPushButton(QStringLiteral("&Oluştur"), this);
    NewMyExamBtn->setObjectName("NewMyExamBtn");
    ApplyMyExamBtn = new QPushButton(QStringLiteral("&Uygula"), this);
    ApplyMyExamBtn->setObjectName("ApplyMyExamBtn");
    CancelMyExamBtn = new QPushButton(QStringLiteral("İ&ptal"), this);
    CancelMyExamBtn->setObjectName("CancelMyExamBtn");
    // Both stay off until an exam is open and UpdateSaveButtons has judged it.
    NewMyExamBtn->setEnabled(false);
    ApplyMyExamBtn->setEnabled(false);
    auto* panel3 = new QWidget(this);
    panel3->setObjectName("Panel3");
    // "Uygula" stays centred between the other two.
    auto* buttons = new QHBoxLayout(panel3);
    buttons->addWidget(NewMyExamBtn);
    buttons->addStretch();
    buttons->addWidget(ApplyMyExamBtn);
    buttons->addStretch();
    buttons->addWidget(CancelMyExamBtn);

    auto* middle = new QHBoxLayout;
    middle->addLayout(sections, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(middle);
    layout->addWidget(keyScroll);
    layout->addLayout(relation);
    layout->addWidget(panel3);

    for (QLineEdit* e : {ExamCodeEdit, ExamNameEdit}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this, e] { SetPending(e, true); });
    }
    // activated fires for a choice made by the user, not for setCurrentIndex. Code that selects an
    // item itself must therefore write the value into the record too, as OpenNewExam does.
    connect(ETypeSelect, &QComboBox::activated, this, &MyExamEditForm::ETypeSelectChange);
    connect(GradeSelect, &QComboBox::activated, this, &MyExamEditForm::GradeSelectChange);
    connect(EvalSelect, &QComboBox::activated, this, &MyExamEditForm::EvalSelectChange);
    connect(NoWrongsPerTrue, &QComboBox::activated, this, &MyExamEditForm::NoWrongsPerTrueChange);
    connect(SectionCount, &QComboBox::activated, this, &MyExamEditForm::SectionCountChange);
    connect(SessionCnt, &QComboBox::activated, this, &MyExamEditForm::SessionCntChange);
    connect(RelExists, &QRadioButton::clicked, this, &MyExamEditForm::RelExistsClick);
    connect(NoRelExists, &QRadioButton::clicked, this, &MyExamEditForm::NoRelExistsClick);
    connect(EnableKeyRead, &QCheckBox::clicked, this, &MyExamEditForm::EnableKeyReadClick);
    connect(FibQuestionsEdit, &QToolButton::clicked, this, &MyExamEditForm::FibQuestionsEditClick);
    connect(ExamWeightsBtn, &QToolButton::clicked, this, &MyExamEditForm::ExamWeightsBtnClick);
    connect(ExamTopicsBtn, &QToolButton::clicked, this, &MyExamEditForm::ExamTopicsBtnClick);
    connect(ExamSubsectionsBtn, &QToolButton::clicked, this, &MyExamEditForm::ExamSubsectionsBtnClick);
    connect(EssayQuestionsEdit, &QToolButton::clicked, this, &MyExamEditForm::EssayQuestionsEditClick);
    connect(NewMyExamBtn, &QPushButton::clicked, this, &MyExamEditForm::NewMyExamBtnClick);
    connect(ApplyMyExamBtn, &QPushButton::clicked, this, &MyExamEditForm::ApplyMyExamBtnClick);
    connect(CancelMyExamBtn, &QPushButton::clicked, this, &MyExamEditForm::CancelMyExamBtnClick);

    // Tab order as laid out: header, sections row by row, keys, relation, buttons.
    std::vector<QWidget*> order{ExamCodeEdit, ExamNameEdit,    ETypeSelect,  GradeSelect,
                                EvalSelect,   NoWrongsPerTrue, SectionCount, SessionCnt};
    for (std::size_t i = 0; i < SectionName.size(); ++i)
        for (QWidget* w : {static_cast<QWidget*>(SectionName[i]), static_cast<QWidget*>(SectionQ[i]),
                           static_cast<QWidget*>(SectS[i]), static_cast<QWidget*>(WS[i])})
            order.push_back(w);
    for (QWidget* w : {FibQuestionsEdit, EssayQuestionsEdit, static_cast<QToolButton*>(nullptr)})
        if (w != nullptr) order.push_back(w);
    order.push_back(SetEdits[0]);
    for (int k = 1; k < 4; ++k) {
        order.push_back(SetEdits[static_cast<std::size_t>(k)]);
        order.push_back(SetEditBtns[static_cast<std::size_t>(k - 1)]);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{RelExists, NoRelExists, NewMyExamBtn, ApplyMyExamBtn, CancelMyExamBtn})
        order.push_back(w);
    // Links each control to the one before it. This has to come after the key panel was put into
    // the scroll area, because Qt can only chain widgets of the same window.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// Without language tables the texts set in BuildControls simply remain.
void MyExamEditForm::ApplyLanguageTexts()
{
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, kExamEditFormName, {});
}

// Fills the form from a private copy of the exam. The index formulas here must stay the reverse of
// those in the change handlers, or a choice would be stored as a different value than the one
// shown.
void MyExamEditForm::OpenExam(const Exam* exam)
{
    setWindowTitle(windowTitle() + QStringLiteral(" (") + toQString(exam->Info) + QStringLiteral(")"));
    // Set before the first UpdateSaveButtons, which takes the button's present state as one of its
    // inputs.
    ApplyMyExamBtn->setEnabled(true);
    working_.reset(NewExam());
    // The target comes first. The cast is needed because CopyExam takes its source as non-const.
    CopyExam(working_.get(), const_cast<Exam*>(exam));
    Exam* w = working_.get();
    ExamCodeEdit->setText(toQString(w->ExamName));
    ExamNameEdit->setText(toQString(w->Info));
    // Types 1 to 5 map to items 0 to 4; any other value leaves the box without a selection.
    ETypeSelect->setCurrentIndex(w->MyType >= 1 && w->MyType <= 5 ? w->MyType - 1 : -1);
    // Grades are numbered from 3 in the record: 3 is the first item, "1. Sınıf", 11 is "Lise Hz."
    // and 15 is "Lise 4", the last of the 13 items.
    GradeSelect->setCurrentIndex(w->GradeID >= 3 && w->GradeID <= 15 ? w->GradeID - 3 : -1);
    // The kind's place in the list comes from the language table and need not equal the kind
    // itself. When no place is found, kinds below the item count serve as their own index; with
    // the two built-in items kind 12 then selects nothing.
    const int position = GetTextPosition(kExamEditFormName, "EvalSelect", w->Evaluation);
    // Without a language table the design items stand for the kinds 0 and 1.
    EvalSelect->setCurrentIndex(position >= 0 ? position : (w->Evaluation < EvalSelect->count() ? w->Evaluation : -1));
    SetRelationControls(w->SUC != 0);
    ShowSectionRows();
    ShowWeightColumn(w->Evaluation == 12);
    for (const AnswerKey* k = w->answerKeys.head; k != nullptr; k = k->next) {
        // There are fields for booklets 1 (A) to 4 (D); keys of other sets stay in the copy
        // without being shown.
        if (k->Set < 1 || k->Set > 4) continue;
        QString letters = toQString(k->Answers);
        // A derived key shows as its field would take it; the key keeps all.
        if (k->Set > 1) letters = toQString(CleanOtherBookletKey(k->Answers.view()).text);
        SetEdits[static_cast<std::size_t>(k->Set - 1)]->setText(letters);
    }
    // The key's length, beside which the sum of the counts shows, as while typing.
    if (const AnswerKey* a = FindKeyOfSet(w, 1)) TotalQLbl->setText(QString::number(KeyLength(*a)));
    // The first item, "--", stands for 0 and the next for 2, so every value from 2 up is shifted
    // by one: 4 wrong answers per right one selects item 3, which reads "4".
    NoWrongsPerTrue->setCurrentIndex(w->NumWPT == 0 ? 0 : w->NumWPT - 1);
    placed_ = SectionCountsOf(w);
}

// Builds the smallest exam the form can show, one session and one section, and brings record and
// controls to the same state. The selections made here raise no change handler, so each value is
// written to the record by hand.
void MyExamEditForm::OpenNewExam()
{
    ApplyMyExamBtn->setEnabled(false);
    working_.reset(NewExam());
    Exam* w = working_.get();
    SsnInfo* session = NewSession();
    session->SsnGrp = 1;
    AppendSession(w, session);
    ExamCodeEdit->clear();
    ExamNameEdit->clear();
    // The new exam starts with the type and grade the host's list is filtered by. Filters count
    // from 1 and 0 means no filter: type filter 2 selects item 1 and is stored as type 2, while
    // grade filter 2 selects item 1 and is stored as grade 4.
    ETypeSelect->setCurrentIndex(host_.myExamTypeFilter >= 1 ? host_.myExamTypeFilter - 1 : 0);
    GradeSelect->setCurrentIndex(host_.myGradeFilter >= 1 ? host_.myGradeFilter - 1 : 0);
    EvalSelect->setCurrentIndex(0);
    SectionCount->setCurrentIndex(0);
    SessionCnt->setCurrentIndex(0);
    sessionItem_ = kOneSession;
    SetRowActive(1, true, false);
    SectionName[0]->setText(toQString(GetText(kSectionNameText)) + QStringLiteral(" 1"));
    SectionQ[0]->clear();
    TotalQLbl->clear();
    NoWrongsPerTrue->setCurrentIndex(0);
    assign(w->ExamName, ExamCodeEdit->text());
    assign(w->Info, ExamNameEdit->text());
    w->GradeID = static_cast<std::int8_t>(GradeSelect->currentIndex() + 3);
    w->MyType = static_cast<std::int8_t>(ETypeSelect->currentIndex() + 1);
    Section* s = NewSection();
    s->SectionID = 1;
    assign(s->Name, SectionName[0]->text());
    AppendSection(w, s);
    // The layout the session box shows: one session over the one section.
    ApplySessionLayout(w, kOneSession, kOneSession);
    placed_ = SectionCountsOf(w);
}

// The own exam's type is the one its record keeps as MyType; the file and the
// own exam list read it from there.
void MyExamEditForm::ETypeSelectChange()
{
    if (working_) working_->MyType = static_cast<std::int8_t>(ETypeSelect->currentIndex() + 1);
    UpdateSaveButtons();
}

void MyExamEditForm::GradeSelectChange()
{
    // Reverse of the mapping in OpenExam: item 0 is stored as grade 3, item 12 as grade 15.
    if (working_) working_->GradeID = static_cast<std::int8_t>(GradeSelect->currentIndex() + 3);
    UpdateSaveButtons();
}

// Only Enter, on the main keys or the number pad, commits the name at once. Text typed without it
// stays marked as pending until CommitPendingEdits, and counts as an unstored change until then.
void MyExamEditForm::ExamNameEditKeyUp(int key)
{
    if (!working_ || (key != Qt::Key_Return && key != Qt::Key_Enter)) return;
    SetPending(ExamNameEdit, false);
    assign(working_->Info, ExamNameEdit->text());
}

void MyExamEditForm::ExamCodeEditKeyUp(int key)
{
    if (!working_ || (key != Qt::Key_Return && key != Qt::Key_Enter)) return;
    SetPending(ExamCodeEdit, false);
    assign(working_->ExamName, ExamCodeEdit->text());
}

// Does nothing while there is no working copy or no exam list to judge it against, which leaves
// the buttons as they are.
void MyExamEditForm::UpdateSaveButtons()
{
    if (!working_ || host_.lists == nullptr) return;
    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the free one.
    const SaveButtons state = zembrik::UpdateSaveButtons(*host_.lists, *working_, ApplyMyExamBtn->isEnabled());
    ApplyMyExamBtn->setEnabled(state.apply);
    NewMyExamBtn->setEnabled(state.create);
}

// The argument is used only if the text has a conversion to put it in; for other texts it is
// ignored.
void MyExamEditForm::ShowMessage(const UiTextRef& ref, const QString& argument)
{
    std::u16string text = GetText(ref);
    if (!ref.conversions.empty()) text = FormatUiText(text, {toU16(argument)});
    AppDialogs().showError(this, toQString(text), toQString(GetText(kWarningCaptionText)));
}

// Turns the result of a failed check into a message and then puts the focus on the control where
// the cause can be corrected. The message comes first because the dialog would otherwise take the
// focus back.
void MyExamEditForm::ShowRefusal(const SaveCheck& check)
{
    const Section* section = FindSectionById(working_.get(), check.sectionId);
    // A section that cannot be found in the copy is named by its number.
    const std::u16string sectionName =
        section != nullptr ? section->Name.str() : toU16(QString::number(check.sectionId));
    // Booklet 1 gives "A" and 3 gives "C". Checks that concern no booklet do not use this text.
    const std::u16string booklet(1, static_cast<char16_t>(u'A' + check.booklet - 1));
    auto show = [this](const UiTextRef& ref, const std::vector<UiTextArg>& args) {
        AppDialogs().showError(this, toQString(FormatUiText(GetText(ref), args)),
                               toQString(GetText(kWarningCaptionText)));
    };
    auto focusCount = [&] {
        // The id may name a section that has no row in the form; then the focus stays where it is.
        if (check.sectionId >= 1 && check.sectionId <= kEditorSections)
            SectionQ[static_cast<std::size_t>(check.sectionId - 1)]->setFocus();
    };
    auto focusBooklet = [&] {
        // The focus goes to the derived booklets 2 to 4 only, at array places 1 to 3.
        if (check.booklet >= 2 && check.booklet <= 4) SetEdits[static_cast<std::size_t>(check.booklet - 1)]->setFocus();
    };
    switch (check.kind) {
    case SaveCheck::Passed:
        return;
    case SaveCheck::SectionCountForKind:
        ShowMessage(UiTextRef{"NoForm", "Message", check.message});
        EvalSelect->setFocus();
        return;
    case SaveCheck::SectionTooLong:
        show(kSectionTooLongText, {sectionName});
        focusCount();
        return;
    case SaveCheck::EmptySection:
        show(kEmptySectionText, {sectionName});
        focusCount();
        return;
    case SaveCheck::CountsDoNotFitKey:
        show(kCountsDoNotFitKeyText, {std::int64_t{check.found}, std::int64_t{check.expected}, sectionName});
        focusCount();
        return;
    case SaveCheck::BookletKeyLength:
        show(kBookletKeyLengthText, {booklet, std::int64_t{check.found}, std::int64_t{check.expected}});
        focusBooklet();
        return;
    case SaveCheck::BookletKeyEmpty:
        show(kBookletKeyEmptyText, {booklet});
        focusBooklet();
        return;
    case SaveCheck::BookletKindDiffers:
        show(kBookletKindDiffersText, {booklet, std::int64_t{check.found}});
        focusBooklet();
        return;
    case SaveCheck::CancelledWeights:
        ShowMessage(kCancelledWeightsText);
        // The weights are not edited in this window, so their dialog is opened instead of moving
        // the focus.
        ExamWeightsBtnClick();
        return;
    }
}

// Brings the working copy into the state that may be stored and tells whether it got there. On
// false the user has already been told why, except when there is no copy at all. The copy may have
// changed even then, since typed text is committed before the checks run.
bool MyExamEditForm::PrepareStore()
{
    if (!working_) return false;
    Exam* w = working_.get();
    // First of all, so that the counts and checks below see text that was typed but not yet
    // confirmed with Enter.
    CommitPendingEdits();
    CountValidQuestionsPerSection(w);
    ShareCancelledQuestionWeights(w);
    if (const SaveCheck check = ValidateExamForSave(*w); !check) {
        ShowRefusal(check);
        return false;
    }
    // Checked after the general rules and before the orders are used to rewrite keys below. On
    // failure the order dialog is opened for correction.
    if (!BookletOrdersFit(*w)) {
        ShowMessage(kOrdersDoNotFitText);
        SetBEditBtnClick();
        return false;
    }
    CountValidQuestionsPerSection(w);
    ShareCancelledQuestionWeights(w);
    // Only orders already applied to the copy count from here on. The open dialog gives up its
    // unapplied ones without asking, before the keys are derived.
    if (auto* orders = qobject_cast<MySetEditForm*>(slots_[SetSlot].data())) orders->Discard();
    // With SUC other than 0 the keys of B to D are left as they were entered.
    if (w->SUC == 0) {
        // The keys of B to D follow booklet A through their stored orders.
        BookletOrders orders;
        orders.Load(w);
        const auto letters = orders.Apply(w);
        // Results 0 to 2 belong to booklets 2 to 4.
        for (int b = 0; b < 3; ++b) SetKeyField(b + 2, letters[static_cast<std::size_t>(b)]);
    }
    return true;
}

void MyExamEditForm::NewMyExamBtnClick()
{
    if (StoreAsNew()) close();
}

// Stores without closing the window, because closeEvent also calls it while a close is already
// under way. The button handler closes by itself on success. StoreOver is split from its button in
// the same way.
bool MyExamEditForm::StoreAsNew()
{
    if (!PrepareStore() || host_.lists == nullptr) return false;
    Exam* w = working_.get();
    // The number is drawn only after all checks have passed, so a refused store uses none up. It
    // is set on the working copy first and reaches the stored record through CopyExam.
    w->EID = host_.lists->NextMyExamId++;
    Exam* stored = NewExam();
    CopyExam(stored, w);
    // An exam opened from the list brings these values along from its original. They are cleared
    // on the new record so that it does not start with the original's ids, publication state, lock
    // or creator.
    stored->GlobalID = 0;
    stored->MHavremontEID = 0;
    stored->MHavremontIID = 0;
    stored->Published = 0;
    stored->DeletedFromInternet = 0;
    stored->Locked = 0;
    stored->CreatedBy = 0;
    AppendMyExam(*host_.lists, stored);
    host_.currentMyExam = stored;
    if (host_.fillMyExamList) host_.fillMyExamList();
    if (host_.hasCurrentSchool && host_.selectMyExamRow) host_.selectMyExamRow(stored->EID);
    // Tells closeEvent that the work is stored and nothing has to be asked.
    leaving_ = true;
    return true;
}

void MyExamEditForm::ApplyMyExamBtnClick()
{
    if (StoreOver()) close();
}

// Writes the copy over the listed exam with the same id. The record itself stays in place and only
// its content is replaced. False means that nothing was stored, because of a failed check, a
// missing record or the user's "no".
bool MyExamEditForm::StoreOver()
{
    if (!PrepareStore() || host_.lists == nullptr) return false;
    Exam* w = working_.get();
    Exam* stored = FindMyExam(*host_.lists, w->EID);
    if (stored == nullptr) {
        // The exam went while the editor was open: keep the edits, "Oluştur" can still store them.
        ApplyMyExamBtn->setEnabled(false);
        ShowMessage(kStoredExamGoneText);
        return false;
    }
    // Has to be worked out before CopyExam, while the stored record still holds the old definition
    // to compare with.
    const int rescored = SheetsRescoredByStore(*stored, *w);
    if (rescored > 0 && !AppDialogs().askYesNo(
                            this, toQString(FormatUiText(GetText(kSheetsRescoredQuestion), {std::int64_t{rescored}})),
                            toQString(GetText(kQuestionCaptionText))))
        return false;
    // The sheets' fill-in answers were keyed under the stored counts: they
    // stay on their questions as the items do.
    const SectionCounts sheetsKeyedUnder = SectionCountsOf(stored);
    CopyExam(stored, w);
    // Needs the section counts saved above, since by now the stored record only knows the new
    // ones.
    KeepSheetAnswersOnTheirQuestions(stored, sheetsKeyedUnder);
    // Their statistics were made under the old definition: every sitting is
    // due a new run.
    if (rescored > 0)
        for (ExamInstance* i = stored->instances.head; i != nullptr; i = i->next) MarkInstanceChanged(i, {});
    host_.currentMyExam = stored;
    if (host_.fillMyExamList) host_.fillMyExamList();
    // The change time is set only if a school is chosen, the exam's row could be selected and
    // there is at least one sitting; it goes to the first sitting alone.
    if (host_.hasCurrentSchool && host_.selectMyExamRow && host_.selectMyExamRow(stored->EID) &&
        stored->instances.head != nullptr)
        stored->instances.head->LastModified = static_cast<std::uint32_t>(std::time(nullptr));
    leaving_ = true;
    return true;
}

void MyExamEditForm::CancelMyExamBtnClick() { close(); }

// Text not yet committed counts as a change even if it equals the old value. Committed values are
// compared as a whole with the text from opening, so a grade changed and then put back raises no
// question.
bool MyExamEditForm::HasUnstoredChanges() const
{
    if (!working_) return false;
    return !pending_.empty() || ExamDefinitionText(*working_) != opened_;
}

// Three ways to be kept open: a visible dialog refuses to close, the user stays, or the store
// asked for fails. After a successful store leaving_ skips both questions, and after FormClose
// closed_ does.
void MyExamEditForm::closeEvent(QCloseEvent* event)
{
    // With nothing of its own changed the editor has nothing to ask: an open
    // dialog asks about what it has not applied yet (applied, it is the
    // editor's to ask about next), so a booklet order built is not lost.
    if (!closed_ && !leaving_ && !HasUnstoredChanges())
        for (QPointer<QWidget>& slot : slots_)
            if (slot && slot->isVisible() && !slot->close()) {
                event->ignore();
                return;
            }
    // A refused store has said why; the editor stays open.
    if (!closed_ && !leaving_ && !MayClose(this, HasUnstoredChanges(), [this] {
            // Prefers overwriting the opened exam and falls back to adding a new one. With both
            // buttons off the result is false, as for a failed store.
            return ApplyMyExamBtn->isEnabled() ? StoreOver() : NewMyExamBtn->isEnabled() && StoreAsNew();
        })) {
        event->ignore();
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}

// Ends the editor's work once; closed_ turns a second call into nothing.
void MyExamEditForm::FormClose()
{
    if (closed_) return;
    closed_ = true;
    // The sub-dialogs work on the working copy: they go first.
    // Their unapplied changes go with the editor's; the editor has asked.
    for (QPointer<QWidget>& slot : slots_)
        if (slot) {
            // These three can drop their unapplied changes without a question. Any other dialog is
            // closed in the normal way.
            if (auto* weights = qobject_cast<MyExamWeightsEditForm*>(slot.data()))
                weights->Discard();
            else if (auto* subsections = qobject_cast<MySubsectionEditForm*>(slot.data()))
                subsections->Discard();
            else if (auto* orders = qobject_cast<MySetEditForm*>(slot.data()))
                orders->Discard();
            else
                slot->close();
        }
    // The dialogs hold plain pointers into this copy, so it goes after them. From here on handlers
    // that test working_ return at once.
    working_.reset();
    host_.examEditorOpen = false;
    host_.keyReading = false;
    // An editor opened later owns the camera's key reading now.
    if (host_.currentExamEditor != this) return;
    if (host_.setKeyReading) host_.setKeyReading(false);
    if (host_.attachKeyReader) host_.attachKeyReader(nullptr, nullptr);
}

void MyExamEditForm::ExamWeightsBtnClick()
{
    if (!working_) return;
    OpenSubDialog(WeightsSlot, new MyExamWeightsEditForm(this, working_.get()));
}

void MyExamEditForm::ExamTopicsBtnClick()
{
    if (!working_ || host_.lists == nullptr) return;
    // Tree id 0 is passed when the host does not supply one.
    const int treeId = host_.currentTopicTreeId ? host_.currentTopicTreeId() : 0;
    OpenSubDialog(TopicSlot, new MyTopicEditForm(this, working_.get(), *host_.lists, treeId));
}

void MyExamEditForm::ExamSubsectionsBtnClick()
{
    if (!working_) return;
    OpenSubDialog(SubsectionSlot, new MySubsectionEditForm(this, working_.get()));
}

// Keeps at most one dialog in each slot. The caller passes a newly built dialog and gives it up:
// it is either shown or deleted here.
void MyExamEditForm::OpenSubDialog(Slot slot, QWidget* dialog)
{
    if (slots_[slot]) {
        // The earlier dialog of the kind may ask about its changes and stay.
        if (!slots_[slot]->close()) {
            delete dialog;
            slots_[slot]->activateWindow();
            return;
        }
        // close may only have hidden the old dialog. Deletion waits for the event loop, so the
        // slot can take the new one right away.
        slots_[slot]->deleteLater();
    }
    slots_[slot] = dialog;
    dialog->show();
}

// Only looks at key releases and never consumes them: the base class result is returned, so the
// field still handles the key itself.
bool MyExamEditForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyRelease) return QWidget::eventFilter(watched, event);
    // The cast is valid because the event type was checked just above.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == ExamNameEdit) ExamNameEditKeyUp(key);
    if (watched == ExamCodeEdit) ExamCodeEditKeyUp(key);
    for (int n = 1; n <= kEditorSections; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        if (watched == SectionName[i]) SectionNameKeyUp(n, key);
        if (watched == SectionQ[i]) SectionQKeyUp(n, key);
        if (watched == WS[i]) WSKeyUp(n, key);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zembrik
