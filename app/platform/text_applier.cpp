/*
 * Walks the linked list of text tables, finds the child widget each one names and writes the
 * table's entries and hint to it. ApplyFormTexts does this for one form given by the caller,
 * StartupForms for the forms registered with it; both end in ApplyTextTableToControl, which picks
 * a branch by the table's Type and casts the component to the matching Qt class. Tables are
 * applied in list order, so where two write the same property the later one wins.
 */
#include "platform/text_applier.h"

#include "platform/file_dialog_filter.h"
#include "platform/labeled_edit.h"
#include "platform/qt_text.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

namespace zembrik {

namespace {

int EntryCount(const TextTable& table) { return table.entries.count; }

// A page of a tab widget: the widget and its place.
std::pair<QTabWidget*, int> TabOf(QWidget* page)
{
    // A QTabWidget keeps its pages inside an internal stacked widget, so it is not the page's
    // direct parent and the search has to climb. The nearest tab widget decides: if `page` is only
    // nested somewhere inside one of its tabs, indexOf gives -1 and the result is a null widget.
    for (QObject* p = page->parent(); p != nullptr; p = p->parent())
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            int index = tabs->indexOf(page);
            return {index >= 0 ? tabs : nullptr, index};
        }
    return {nullptr, -1};
}

// Entry 0 is the chart title, 1 the first vertical axis, 2 the first horizontal axis, and 3 to 5
// name the first three series. An entry the table lacks comes back empty and so clears that text.
void ApplyChart(const TextTable& table, QChartView* view)
{
    QChart* chart = view->chart();
    if (chart == nullptr) return;
    chart->setTitle(TableText(table, 0));
    const QList<QAbstractAxis*> left = chart->axes(Qt::Vertical);
    if (!left.isEmpty()) left.front()->setTitleText(TableText(table, 1));
    const QList<QAbstractAxis*> bottom = chart->axes(Qt::Horizontal);
    if (!bottom.isEmpty()) bottom.front()->setTitleText(TableText(table, 2));
    const QList<QAbstractSeries*> series = chart->series();
    // Bounded by both limits: a chart with two series takes entries 3 and 4, and a fourth series
    // keeps its name.
    for (int i = 0; i < 3 && i < series.size(); ++i) series[i]->setName(TableText(table, 3 + i));
    view->update();
}

// The entry's number is the zero-based column, whatever its place in the list; numbers past the
// last column are skipped. QTreeWidget is tried first because it is an item view too, and its
// header texts live in the header item.
void ApplyListHeader(const TextTable& table, QObject* component)
{
    if (auto* tree = qobject_cast<QTreeWidget*>(component)) {
        for (const TextEntry* e = table.entries.head; e != nullptr; e = e->next)
            if (e->number < tree->columnCount()) tree->headerItem()->setText(e->number, toQString(e->Text));
        return;
    }
    auto* view = qobject_cast<QAbstractItemView*>(component);
    if (view == nullptr || view->model() == nullptr) return;
    QAbstractItemModel* model = view->model();
    for (const TextEntry* e = table.entries.head; e != nullptr; e = e->next)
        if (e->number < model->columnCount()) model->setHeaderData(e->number, Qt::Horizontal, toQString(e->Text));
}

bool Is(const TextTable& table, std::u16string_view type) { return table.Type.view() == type; }

} // namespace

// Searches by the entry's number, not its position; with duplicate numbers the first in the list
// wins.
QString TableText(const TextTable& table, int number)
{
    for (const TextEntry* e = table.entries.head; e != nullptr; e = e->next)
        if (e->number == number) return toQString(e->Text);
    return {};
}

// The Type comparison is exact, and an unknown Type changes nothing. In the single-caption
// branches a table without entry 0 blanks the caption, since `first` is then empty.
void ApplyTextTableToControl(const TextTable& table, QObject* component, const TextApplyContext& context)
{
    if (component == nullptr) return;
    const QString hint = toQString(table.Hint);
    const QString first = TableText(table, 0);

    if (Is(table, u"TLabel") || Is(table, u"TPanel") || Is(table, u"TStaticText")) {
        auto* label = qobject_cast<QLabel*>(component);
        if (label == nullptr) return;
        QString text = first;
        // Only a static text with exactly two entries depends on the user: type 5 sees entry 1,
        // type 8 entry 0. With one or three entries it shows entry 0 to all, as labels and panels
        // do.
        if (Is(table, u"TStaticText") && EntryCount(table) == 2 && context.userType != 8) text = TableText(table, 1);
        label->setText(text);
        label->setToolTip(hint);
    } else if (Is(table, u"TBitBtn") || Is(table, u"TButton")) {
        auto* button = qobject_cast<QPushButton*>(component);
        if (button == nullptr) return;
        button->setText(first);
        button->setToolTip(hint);
    } else if (Is(table, u"TTabSheet")) {
        auto* page = qobject_cast<QWidget*>(component);
        if (page == nullptr) return;
        auto [tabs, index] = TabOf(page);
        if (tabs == nullptr) return;
        // The caption and tip of a tab belong to the tab widget, so they are set there by index
        // and not on the page.
        tabs->setTabText(index, first);
        tabs->setTabToolTip(index, hint);
    } else if (Is(table, u"TMenuItem")) {
        auto* action = qobject_cast<QAction*>(component);
        if (action == nullptr) return;
        action->setText(first);
        action->setToolTip(hint);
        action->setStatusTip(hint);
    } else if (Is(table, u"TCheckBox")) {
        auto* box = qobject_cast<QCheckBox*>(component);
        if (box == nullptr) return;
        box->setText(first);
        box->setToolTip(hint);
    } else if (Is(table, u"TSpeedButton")) {
        auto* button = qobject_cast<QToolButton*>(component);
        if (button == nullptr) return;
        button->setText(first);
        // Without a hint of its own, entry 1 serves as the tool tip.
        button->setToolTip(hint.isEmpty() ? TableText(table, 1) : hint);
    } else if (Is(table, u"TComboBox")) {
        auto* combo = qobject_cast<QComboBox*>(component);
        if (combo == nullptr) return;
        // Emptied first, or each further load of a language would append a second set of items.
        // The earlier selection is lost with them.
        combo->clear();
        for (const TextEntry* e = table.entries.head; e != nullptr; e = e->next) {
            // A text starting with an asterisk is marked hidden and gets no item, so item indexes
            // can differ from entry numbers: "A", "*B", "C" leave A at index 0 and C at index 1.
            if (!e->Text.empty() && e->Text.view().front() == u'*')
                MarkTextEntryHidden(*e);
            else
                combo->addItem(toQString(e->Text));
        }
        combo->setToolTip(hint);
    } else if (Is(table, u"TRadioButton")) {
        auto* radio = qobject_cast<QRadioButton*>(component);
        if (radio == nullptr) return;
        radio->setText(first);
        radio->setToolTip(hint);
    } else if (Is(table, u"TLabeledEdit")) {
        auto* edit = qobject_cast<LabeledEdit*>(component);
        if (edit == nullptr) return;
        // The caption goes to the label and the hint to the input field; what the user typed
        // stays.
        edit->editLabel()->setText(first);
        edit->edit()->setToolTip(hint);
    } else if (Is(table, u"TGroupBox")) {
        auto* group = qobject_cast<QGroupBox*>(component);
        if (group == nullptr) return;
        group->setTitle(first);
        group->setToolTip(hint);
    } else if (Is(table, u"TOpenDialog")) {
        auto* filter = qobject_cast<FileDialogFilter*>(component);
        if (filter == nullptr) return;
        filter->setFilter(ToQtFileFilter(first));
    } else if (Is(table, u"TMemo")) {
        auto* memo = qobject_cast<QPlainTextEdit*>(component);
        if (memo == nullptr) return;
        QStringList lines;
        // Lines follow list order and ignore the entry numbers. The joined text replaces the
        // memo's whole content.
        for (const TextEntry* e = table.entries.head; e != nullptr; e = e->next) lines << toQString(e->Text);
        memo->setPlainText(lines.join(QLatin1Char('\n')));
    } else if (Is(table, u"TChart")) {
        auto* view = qobject_cast<QChartView*>(component);
        if (view == nullptr) return;
        ApplyChart(table, view);
    } else if (Is(table, u"TListView")) {
        ApplyListHeader(table, component);
    } else if (Is(table, u"TSaveDialog")) {
        auto* filter = qobject_cast<FileDialogFilter*>(component);
        // A table without entries has no tail to read, and the filter stays as it was.
        if (filter == nullptr || table.entries.tail == nullptr) return;
        // Each entry in turn: the last one stays.
        filter->setFilter(ToQtFileFilter(toQString(table.entries.tail->Text)));
    }
}

// The title is set for each matching table, even when its object is not found, so the last table's
// caption remains. A missing child arrives as null in ApplyTextTableToControl, which ignores it.
void ApplyFormTexts(const TextTableSet& set, QWidget* form, std::string_view formName, const TextApplyContext& context,
                    bool setCaption)
{
    if (form == nullptr) return;
    const std::u16string name = Utf8ToUtf16(formName);
    for (const TextTable* t = set.tables().head; t != nullptr; t = t->next) {
        if (t->FormName.view() != name) continue;
        if (setCaption) form->setWindowTitle(toQString(t->FormCaption));
        ApplyTextTableToControl(*t, form->findChild<QObject*>(toQString(t->ObjectName)), context);
    }
}

// The pointer is stored without ownership. Null empties the slot, and tables of that form are then
// skipped; do this before a registered form is destroyed if texts may be applied again.
void StartupForms::setForm(std::string_view name, QWidget* form)
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) forms_[i] = form;
}

// The slot index in kNames is also the index in forms_, so the two arrays must stay parallel. The
// title changes even when the child is absent.
void StartupForms::ApplyTextTable(const TextTable& table, const TextApplyContext& context) const
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (table.FormName.utf8() != kNames[i]) continue;
        QWidget* form = forms_[i];
        if (form == nullptr) return;
        QObject* component = form->findChild<QObject*>(toQString(table.ObjectName));
        form->setWindowTitle(toQString(table.FormCaption));
        ApplyTextTableToControl(table, component, context);
        return;
    }
}

void StartupForms::ApplyAllTextTables(const TextTableSet& set, const TextApplyContext& context) const
{
    for (const TextTable* t = set.tables().head; t != nullptr; t = t->next) ApplyTextTable(*t, context);
}

} // namespace zembrik
