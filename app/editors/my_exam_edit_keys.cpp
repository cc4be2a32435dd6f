// The exam editor's section rows, sessions, answer keys, booklet relation,
// evaluation kind and the sub-dialogs it opens.

#include "editors/answer_key_rules.h"
#include "editors/editor_texts.h"
#include "editors/exam_save_rules.h"
#include "editors/extra_items.h"
#include "editors/my_essay_edit_form.h"
#include "editors/my_exam_edit_form.h"
#include "editors/my_fib_edit_form.h"
#include "editors/my_set_edit_form.h"
#include "editors/session_layouts.h"
#include "editors/weight_rules.h"
#include "model/exam_lookups.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <ctime>
#include <vector>

namespace zembrik {

namespace {

// Qt gives the main Return key and the keypad Enter different codes, and both must take a field
// over.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Removes non-digits from the end; true when nothing had to go.
bool FilterLastDigit(QLineEdit* edit)
{
    QString text = edit->text();
    const qsizetype before = text.size();
    while (!text.isEmpty() && !text.back().isDigit()) text.chop(1);
    // Only the tail is looked at: "12a" becomes "12", but "1a2" ends in a digit and passes, and
    // FieldValue later reads it as 1.
    if (text.size() == before) return true;
    edit->setText(text);
    edit->setCursorPosition(text.size());
    return false;
}

} // namespace

// The set and the colour change together, because CommitPendingEdits asks pending_ for typed
// counts while the user goes by the maroon text. Clearing the mark paints the text black, whatever
// colour it had.
void MyExamEditForm::SetPending(QLineEdit* edit, bool pending)
{
    if (pending)
        pending_.insert(edit);
    else
        pending_.erase(edit);
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, pending ? QColor(128, 0, 0) : QColor(Qt::black));
    edit->setPalette(p);
}

void MyExamEditForm::SetFieldColour(QLineEdit* edit, bool on)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::white) : edit->style()->standardPalette().color(QPalette::Button));
    edit->setPalette(p);
}

// Reads the leading digits and stops at the first other character; an empty field gives 0. The
// limit is tested before the next digit is added, so a long entry can't overflow: "1234567" stops
// at 123456, and no result exceeds 1000009.
int MyExamEditForm::FieldValue(const QLineEdit* edit) const
{
    int v = 0;
    for (QChar c : edit->text()) {
        if (!c.isDigit() || v > 100000) break;
        v = v * 10 + c.digitValue();
    }
    return v;
}

// Row n counts from 1, the arrays from 0. Switching a row off also clears its fields, so their
// text is gone when the row comes back on.
void MyExamEditForm::SetRowActive(int n, bool active, bool all)
{
    const auto i = static_cast<std::size_t>(n - 1);
    SetFieldColour(SectN[i], active);
    std::vector<QLineEdit*> fields{SectionName[i], SectionQ[i]};
    // Switching off covers the session and weight fields whatever `all` says. Switching on with
    // `all` false leaves them as they are, for a caller that sets them itself.
    if (all || !active) {
        fields.push_back(SectS[i]);
        fields.push_back(WS[i]);
    }
    for (QLineEdit* e : fields) {
        e->setEnabled(active);
        SetFieldColour(e, active);
        if (!active) e->clear();
    }
}

void MyExamEditForm::ShowWeightColumn(bool shown)
{
    for (QLineEdit* e : WS) e->setVisible(shown);
    // The column title has no member pointer, so it is looked up by its object name; if there is
    // no such widget, just the fields change.
    if (QWidget* title = findChild<QWidget*>("SectWLbl")) title->setVisible(shown);
}

// Fills the grid from the working copy. It switches rows on but none off, so rows without a
// section keep the state they had.
void MyExamEditForm::ShowSectionRows()
{
    Exam* w = working_.get();
    int total = 0;
    for (const Section* s = w->sections.head; s != nullptr; s = s->next) {
        total += s->NumQS;
        // A section with an id outside the grid gets no row, though its questions are already in
        // the total.
        if (s->SectionID < 1 || s->SectionID > kEditorSections) continue;
        const auto i = static_cast<std::size_t>(s->SectionID - 1);
        SetRowActive(s->SectionID, true, false);
        // SetRowActive was called with `all` false, so the weight field is enabled here; the
        // session field is left to ShowSessionFields.
        WS[i]->setEnabled(true);
        SetFieldColour(WS[i], true);
        SectionName[i]->setText(toQString(s->Name));
        SectionQ[i]->setText(QString::number(s->NumQS));
        WS[i]->setText(QString::number(s->ScholarshipWeight));
    }
    SectionCount->setCurrentIndex(w->sections.count - 1);
    TotalQLbl->setText(QString::number(total));
    // The lookup below reads the first session record, so an exam without sessions gets one first.
    // With four sections its first two entries become 1 and 4.
    if (w->sessions.head == nullptr) {
        SsnInfo* s = EnsureFirstSession(w);
        s->Sections[0] = 1;
        s->Sections[1] = w->sections.count;
    }
    const auto item = SessionItemOfCode(w->sessions.head->SsnCnt);
    // A session code without a list entry gives -1, which leaves the box with no selection.
    sessionItem_ = item.value_or(-1);
    SessionCnt->setCurrentIndex(sessionItem_);
    ShowSessionFields(sessionItem_);
}

void MyExamEditForm::ShowSessionFields(int item)
{
    const auto views = SessionFieldViews(working_.get(), item);
    for (int c = 1; c <= kEditorSections; ++c) {
        const auto& view = views[static_cast<std::size_t>(c - 1)];
        // Sections without a view keep the text and state their field already has.
        if (!view) continue;
        QLineEdit* field = SectS[static_cast<std::size_t>(c - 1)];
        field->setText(QString::number(view->session));
        field->setEnabled(view->enabled);
        SetFieldColour(field, view->enabled);
    }
    // The maroon marks go only when the values now in the fields pass together; otherwise each
    // field keeps its mark.
    if (ValidateSessions())
        for (QLineEdit* e : SectS) SetPending(e, false);
}

// Brings the grid, the section list, the session layout and the key in line with the chosen count.
// The rows come first, because the new sections are filled from their fields.
void MyExamEditForm::SectionCountChange()
{
    if (!working_) return;
    const int n = SectionCount->currentIndex() + 1;
    const QString prefix = toQString(GetText(kSectionNameText));
    for (int r = 1; r <= kEditorSections; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        if (r <= n) {
            SetRowActive(r, true, true);
            // A name already in the row is kept; an empty one gets the prefix and the row number,
            // so row 3 ends in " 3".
            if (SectionName[i]->text().isEmpty()) SectionName[i]->setText(prefix + QStringLiteral(" %1").arg(r));
        } else {
            SetRowActive(r, false, true);
        }
    }
    // The list is rebuilt from the fields instead of being lengthened or cut, so names, counts and
    // weights typed without Enter go in as well. A newly opened row with an empty count becomes a
    // section with 0 questions.
    Exam* w = working_.get();
    while (w->sections.head != nullptr) RemoveSection(w, w->sections.head);
    for (int r = 1; r <= n; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        Section* s = NewSection();
        s->SectionID = r;
        assign(s->Name, SectionName[i]->text());
        s->NumQS = FieldValue(SectionQ[i]);
        s->ScholarshipWeight = FieldValue(WS[i]);
        AppendSection(w, s);
    }
    // The stored layout names the sections there are now, and the key is
    // spread over them again, as a count taken over with Enter does.
    const int item = FitSessionLayoutToSections(w, sessionItem_);
    // The new number of sections may not suit the earlier layout, so the box follows the item that
    // was fitted.
    if (item != SessionCnt->currentIndex()) SessionCnt->setCurrentIndex(item);
    sessionItem_ = item;
    ShowSessionFields(item);
    // With a key, SetAEditChange spreads it and also runs the two updates below, which then find
    // nothing new. Without one the spread is skipped, and the direct calls do that work.
    if (!SetEdits[0]->text().isEmpty()) SetAEditChange();
    FollowCounts();
    UpdateCountSum();
    UpdateSaveButtons();
}

// Other keys are ignored, so the name stays pending until Enter. CommitPendingEdits calls this for
// all eight rows, including those without a section, hence the null test.
void MyExamEditForm::SectionNameKeyUp(int n, int key)
{
    if (!working_ || !IsEnter(key)) return;
    QLineEdit* edit = SectionName[static_cast<std::size_t>(n - 1)];
    SetPending(edit, false);
    if (Section* s = FindSectionById(working_.get(), n)) assign(s->Name, edit->text());
}

void MyExamEditForm::SectionQChange(int n)
{
    QLineEdit* edit = SectionQ[static_cast<std::size_t>(n - 1)];
    SetPending(edit, true);
    // Of the rows, only the first refreshes the buttons here, and only when no character had to be
    // cut. The sum is refreshed in either case.
    if (FilterLastDigit(edit) && n == 1) UpdateSaveButtons();
    UpdateCountSum();
}

void MyExamEditForm::SectionQKeyUp(int n, int key)
{
    if (working_ && IsEnter(key)) {
        QLineEdit* edit = SectionQ[static_cast<std::size_t>(n - 1)];
        SetPending(edit, false);
        // The count is stored before the key is spread. The spread reads the fields again and may
        // replace counts, this one included.
        if (Section* s = FindSectionById(working_.get(), n)) s->NumQS = FieldValue(edit);
        SetAEditChange();
        FollowCounts();
    }
    if (n == 1) UpdateSaveButtons();
}

void MyExamEditForm::WSChange(int n)
{
    QLineEdit* edit = WS[static_cast<std::size_t>(n - 1)];
    SetPending(edit, true);
    FilterLastDigit(edit);
}

void MyExamEditForm::WSKeyUp(int n, int key)
{
    if (working_ && IsEnter(key)) {
        QLineEdit* edit = WS[static_cast<std::size_t>(n - 1)];
        SetPending(edit, false);
        if (Section* s = FindSectionById(working_.get(), n)) s->ScholarshipWeight = FieldValue(edit);
    }
    UpdateSaveButtons();
}

void MyExamEditForm::SessionCntChange()
{
    if (!working_) return;
    const int asked = SessionCnt->currentIndex();
    // The model may settle on another item than the one asked for, so it also gets the last one in
    // force. The box and sessionItem_ then take over its answer.
    const int item = ApplySessionLayout(working_.get(), asked, sessionItem_);
    if (item != asked) SessionCnt->setCurrentIndex(item);
    sessionItem_ = item;
    ShowSessionFields(item);
}

// Checks the fields as a set, since one session number makes sense only beside the others.
// Disabled fields are read too, and empty ones count as 0.
bool MyExamEditForm::ValidateSessions()
{
    if (!working_) return false;
    std::array<int, kEditorSections> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = FieldValue(SectS[i]);
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // free function.
    return zembrik::ValidateSessions(working_.get(), SessionCnt->currentIndex(), values);
}

void MyExamEditForm::SectSChange(int n)
{
    // Handles rows 1 to 7; a change in the eighth field has no effect here.
    if (!working_ || n < 1 || n > 7) return;
    QLineEdit* field = SectS[static_cast<std::size_t>(n - 1)];
    SetPending(field, true);
    const std::u16string previous = n > 1 ? toU16(SectS[static_cast<std::size_t>(n - 2)]->text()) : std::u16string();
    const SessionFieldCheck check = CheckSessionField(n, toU16(field->text()), previous, SessionCnt->currentIndex());
    // A refused entry is replaced by the text the check supplies and stays marked as pending.
    // Focus moves up a row when the check puts the cause there.
    if (check.refused) {
        field->setText(toQString(check.text));
        field->setCursorPosition(field->text().size());
        if (check.focusPrevious) SectS[static_cast<std::size_t>(n - 2)]->setFocus();
        return;
    }
    // The first row leaves before the joint check and keeps its mark; the buttons are refreshed
    // only when it reads "1".
    if (n == 1) {
        if (field->text() == QStringLiteral("1")) UpdateSaveButtons();
        return;
    }
    // If the set doesn't pass, the selected layout is applied again, which rewrites the session
    // fields from the working copy.
    if (ValidateSessions())
        SetPending(field, false);
    else
        SessionCntChange();
}

// Stores one count without spreading the key. SetAEditChange calls this for each row it rewrites,
// so a spread from here would recurse.
void MyExamEditForm::CommitSectionQuestionCount(int n)
{
    if (!working_ || n < 1 || n > kEditorSections) return;
    Section* s = FindSectionById(working_.get(), n);
    if (s == nullptr) return;
    QLineEdit* edit = SectionQ[static_cast<std::size_t>(n - 1)];
    s->NumQS = FieldValue(edit);
    SetPending(edit, false);
}

void MyExamEditForm::CommitPendingEdits()
{
    // The stores call the key handlers as if Enter had been pressed in each field, so typing and
    // storing follow the same path.
    ExamNameEditKeyUp(Qt::Key_Return);
    ExamCodeEditKeyUp(Qt::Key_Return);
    for (int n = 1; n <= kEditorSections; ++n) SectionNameKeyUp(n, Qt::Key_Return);
    for (int n = 1; n <= kEditorSections; ++n) WSKeyUp(n, Qt::Key_Return);
    bool countTyped = false;
    // This must be read before the next loop, because committing a count removes its field from
    // pending_.
    for (QLineEdit* edit : SectionQ) countTyped = countTyped || pending_.contains(edit);
    for (int n = 1; n <= kEditorSections; ++n) CommitSectionQuestionCount(n);
    // The key is spread once, after all counts are in, rather than once for each row as Enter
    // would do.
    if (countTyped && working_ && !SetEdits[0]->text().isEmpty()) SetAEditChange();
    FollowCounts();
}

void MyExamEditForm::FollowCounts()
{
    if (!working_) return;
    SectionCounts now = SectionCountsOf(working_.get());
    // placed_ holds the counts the items and weights were last arranged for. Equal counts mean
    // there is nothing to move, so repeated calls cost little.
    if (now == placed_) return;
    KeepItemsOnTheirQuestions(working_.get(), placed_);
    ShareWeightsAfterCountChange(working_.get(), placed_);
    // Updated last, since both steps above need the old counts to tell where things were.
    placed_ = std::move(now);
}

// Works from the field texts, not from the working copy, so the sum follows typing before Enter.
// Counts of 20 and 15 beside a key of 40 letters show 35 in red.
void MyExamEditForm::UpdateCountSum()
{
    const int k = SectionCount->currentIndex() + 1;
    std::vector<int> counts;
    for (int j = 0; j < k && j < kEditorSections; ++j)
        counts.push_back(FieldValue(SectionQ[static_cast<std::size_t>(j)]));
    const CountSum sum = SumOfCounts(counts, static_cast<int>(SetEdits[0]->text().size()));
    CountSumLbl->setText(QString::number(sum.sum));
    QPalette p = CountSumLbl->palette();
    p.setColor(QPalette::WindowText, sum.matches ? QColor(Qt::black) : QColor(Qt::red));
    CountSumLbl->setPalette(p);
    CountSumCaption->setPalette(p);
    const QString hint = sum.matches ? QString() : toQString(GetText(kCountSumMismatchHint));
    CountSumLbl->setToolTip(hint);
    CountSumCaption->setToolTip(hint);
}

void MyExamEditForm::MarkBookletKeyLengths()
{
    const qsizetype length = SetEdits[0]->text().size();
    for (std::size_t k = 1; k < SetEdits.size(); ++k) {
        QLineEdit* edit = SetEdits[k];
        // Lengths matter only while the booklets have keys of their own, and an empty key isn't
        // marked. With 40 letters in A, 39 in B turn red, while an empty C stays black.
        const bool wrong = working_ && working_->SUC != 0 && !edit->text().isEmpty() && edit->text().size() != length;
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, wrong ? QColor(Qt::red) : QColor(Qt::black));
        edit->setPalette(p);
    }
}

// The centre of the key handling: cleans booklet A's key, spreads its length over the sections,
// stores it and refreshes what depends on it. Typing, count changes and the camera all end up
// here.
void MyExamEditForm::SetAEditChange()
{
    if (!working_) return;
    QLineEdit* edit = SetEdits[0];
    const std::u16string typed = toU16(edit->text());
    const CleanedText cleaned = CleanBookletAKey(typed);
    // The field is rewritten only if cleaning changed something, so the caret stays put during
    // normal typing. A negative caret from the cleaning means the end of the text.
    if (cleaned.text != typed) {
        edit->setText(toQString(cleaned.text));
        edit->setCursorPosition(cleaned.caret >= 0 ? cleaned.caret : edit->text().size());
    }
    const int length = static_cast<int>(cleaned.text.size());
    TotalQLbl->setText(QString::number(length));
    const int k = SectionCount->currentIndex() + 1;
    if (k >= 1) {
        std::vector<int> typedCounts;
        typedCounts.reserve(static_cast<std::size_t>(k));
        for (int j = 0; j < k; ++j) typedCounts.push_back(FieldValue(SectionQ[static_cast<std::size_t>(j)]));
        const KeySpread spread = SpreadKeyOverSections(typedCounts, length);
        // Rows before firstSet keep their typed counts. With four sections and firstSet 2, rows 3
        // and 4 are rewritten and rows 1 and 2 stay.
        for (int j = spread.firstSet; j < k; ++j) {
            // The field is set first because CommitSectionQuestionCount takes the number from it.
            SectionQ[static_cast<std::size_t>(j)]->setText(QString::number(spread.counts[static_cast<std::size_t>(j)]));
            CommitSectionQuestionCount(j + 1);
        }
    }
    WriteBookletAKey(working_.get(), cleaned.text);
    FollowCounts();
    UpdateCountSum();
    // A's length is the measure for the other booklets, so their colours can change although their
    // own text did not.
    MarkBookletKeyLengths();
    UpdateSaveButtons();
}

void MyExamEditForm::SetOtherEditChange(int set)
{
    if (!working_ || set < 2 || set > 4) return;
    QLineEdit* edit = SetEdits[static_cast<std::size_t>(set - 1)];
    const std::u16string typed = toU16(edit->text());
    const CleanedText cleaned = CleanOtherBookletKey(typed);
    if (cleaned.text != typed) {
        edit->setText(toQString(cleaned.text));
        edit->setCursorPosition(edit->text().size());
    }
    // While the booklets depend on A, SUC is 0 and the letters are only displayed; no key record
    // is written here.
    if (working_->SUC != 0) WriteOtherBookletKey(working_.get(), set, cleaned.text);
    MarkBookletKeyLengths();
    UpdateSaveButtons();
}

// Lets letters from the booklet dialog or the camera go through the same cleaning and storing as
// typed ones.
void MyExamEditForm::SetKeyField(int set, const std::u16string& letters)
{
    if (set < 2 || set > 4) return;
    SetEdits[static_cast<std::size_t>(set - 1)]->setText(toQString(letters));
    SetOtherEditChange(set);
}

void MyExamEditForm::SetRelationControls(bool independent)
{
    RelExists->setChecked(!independent);
    NoRelExists->setChecked(independent);
    for (int k = 1; k < 4; ++k) {
        QLineEdit* edit = SetEdits[static_cast<std::size_t>(k)];
        edit->setReadOnly(!independent);
        SetFieldColour(edit, independent);
        // The button array starts at booklet B, so it lags the field array by one. Dependent
        // booklets have read-only fields and a button; independent ones are typed directly.
        SetEditBtns[static_cast<std::size_t>(k - 1)]->setVisible(!independent);
    }
}

void MyExamEditForm::RemoveOtherKeys()
{
    for (int k = 1; k < 4; ++k) SetEdits[static_cast<std::size_t>(k)]->clear();
    Exam* w = working_.get();
    // The first key record is kept and the one behind it is removed until none follows. With four
    // records that takes three rounds, each reading the next pointer afresh.
    while (w->answerKeys.head != nullptr && w->answerKeys.head->next != nullptr)
        RemoveAnswerKey(w, w->answerKeys.head->next);
}

void MyExamEditForm::RelExistsClick()
{
    // A click on the choice already in force must not go on, or it would remove keys for nothing.
    if (!working_ || working_->SUC == 0) return;
    working_->SUC = 0;
    SetRelationControls(false);
    RemoveOtherKeys();
}

void MyExamEditForm::NoRelExistsClick()
{
    if (!working_ || working_->SUC != 0) return;
    if (!AppDialogs().askYesNo(this, toQString(GetText(kIndependentKeysQuestion)),
                               toQString(GetText(kQuestionCaptionText)))) {
        // The click has already moved the mark, so a No must move it back; SUC and the keys are
        // still untouched at this point.
        NoRelExists->setChecked(false);
        RelExists->setChecked(true);
        // Focus leaves the radio buttons for a button that can take it; a disabled one can't.
        if (ApplyMyExamBtn->isEnabled())
            ApplyMyExamBtn->setFocus();
        else
            CancelMyExamBtn->setFocus();
        return;
    }
    working_->SUC = 1;
    SetRelationControls(true);
    RemoveOtherKeys();
}

void MyExamEditForm::NoWrongsPerTrueChange()
{
    if (working_) {
        const int item = NoWrongsPerTrue->currentIndex();
        // The list skips the value 1: item 0 or no selection stores 0, item 1 stores 2 and item 2
        // stores 3.
        working_->NumWPT = item <= 0 ? 0 : item + 1;
    }
    UpdateSaveButtons();
}

void MyExamEditForm::EvalSelectChange()
{
    if (working_) {
        Exam* w = working_.get();
        const int item = EvalSelect->currentIndex();
        const int kind = GetTextIdAtPosition(kExamEditFormName, "EvalSelect", item);
        // The list position is translated to the kind's id; if there is none, the position itself
        // is stored.
        w->Evaluation = static_cast<std::int8_t>(kind >= 0 ? kind : item);
        const auto now = static_cast<std::uint32_t>(std::time(nullptr));
        // The change time goes to the exam in the own list at once, without waiting for a store,
        // and then to the working copy.
        if (host_.lists != nullptr)
            if (Exam* stored = FindMyExam(*host_.lists, w->EID); stored != nullptr && stored->instances.head != nullptr)
                stored->instances.head->LastModified = now;
        if (w->instances.head != nullptr) w->instances.head->LastModified = now;
        ShowWeightColumn(w->Evaluation == 12);
        // The fields are refilled from the sections, so a weight typed without Enter gives way to
        // the stored one.
        if (w->Evaluation == 12)
            for (const Section* s = w->sections.head; s != nullptr; s = s->next)
                if (s->SectionID >= 1 && s->SectionID <= kEditorSections)
                    WS[static_cast<std::size_t>(s->SectionID - 1)]->setText(QString::number(s->ScholarshipWeight));
    }
    UpdateSaveButtons();
}

void MyExamEditForm::EnableKeyReadClick()
{
    host_.keyReading = EnableKeyRead->isChecked();
    if (host_.setKeyReading) host_.setKeyReading(host_.keyReading);
}

void MyExamEditForm::KeyLink::showFrame(const QImage& frame)
{
    QLabel* view = form_.AnswerKeyView;
    // Scaled to the label's present size with the proportions kept. QPixmap belongs to the GUI
    // thread, so frames must be delivered there.
    view->setPixmap(QPixmap::fromImage(frame.scaled(view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

int MyExamEditForm::KeyLink::EvalSelectItem() const { return form_.EvalSelect->currentIndex(); }

std::u16string MyExamEditForm::KeyLink::KeyText(int booklet) const
{
    if (booklet < 1 || booklet > 4) return {};
    return toU16(form_.SetEdits[static_cast<std::size_t>(booklet - 1)]->text());
}

void MyExamEditForm::KeyLink::SetKeyText(int booklet, const std::u16string& text)
{
    // Booklets 1 to 4 are A to D. Once the working copy is gone, a key that arrives late is
    // dropped.
    if (booklet < 1 || booklet > 4 || !form_.working_) return;
    if (booklet == 1) {
        form_.SetEdits[0]->setText(toQString(text));
        form_.SetAEditChange();
    } else {
        form_.SetKeyField(booklet, text);
    }
}

bool MyExamEditForm::KeyLink::NoRelExists() const { return form_.NoRelExists->isChecked(); }

void MyExamEditForm::KeyLink::SelectNoRelExists()
{
    form_.NoRelExists->setChecked(true);
    // Checking a button from code sends no clicked signal, so the handler is run by hand. It may
    // ask its question, and a No returns the choice to RelExists.
    form_.NoRelExistsClick();
}

void MyExamEditForm::SetBEditBtnClick()
{
    if (!working_) return;
    // The dialog works directly on the working copy through a plain pointer, so it must not use it
    // after the copy is gone. Its letters return through SetKeyField.
    OpenSubDialog(SetSlot, new MySetEditForm(this, working_.get(), [this](int set, const std::u16string& letters) {
                      SetKeyField(set, letters);
                  }));
}

void MyExamEditForm::FibQuestionsEditClick()
{
    if (!working_) return;
    // The items are matched to the key first; if that leaves nothing to edit, a message appears
    // instead of an empty dialog.
    if (!SyncFibQuestions(working_.get())) {
        ShowMessage(kNoFibQuestionsText);
        return;
    }
    OpenSubDialog(FibSlot, new MyFibEditForm(this, working_.get()));
}

void MyExamEditForm::EssayQuestionsEditClick()
{
    if (!working_) return;
    if (!SyncEssayQuestions(working_.get())) {
        ShowMessage(kNoEssayQuestionsText);
        return;
    }
    OpenSubDialog(EssaySlot, new MyEssayEditForm(this, working_.get()));
}

} // namespace zembrik
