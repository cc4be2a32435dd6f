/*
 * Builds a main window whose controls carry fixed object names, by which the language texts find
 * them. Most controls are left without a caption, so a text seen later must have come from the
 * language file. The constructor makes the menu and the two file filters first, then the tabs, and
 * fills the first page with the controls and a chart.
 */
#include "text_demo_window.h"

#include "platform/file_dialog_filter.h"
#include "platform/labeled_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace zembrik::test {

namespace {

// Sets the object name and hands the same pointer back with its own type, so a control can be
// made, named and added to a layout in one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Titles, axis titles and series names are left empty for the language file to fill.
QChartView* MakeChart()
{
    auto* chart = new QChart;
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    x->setRange(1, 10);
    y->setRange(0, 100);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (int s = 0; s < 3; ++s) {
        auto* series = new QLineSeries;
        // Gives made-up values that stay inside the 0 to 100 axis: series 0 starts at 30 + 0 + 7 =
        // 37, and the highest possible is 30 + 30 + 24 = 84.
        for (int q = 1; q <= 10; ++q) series->append(q, 30 + s * 15 + (q * 7 + s * 13) % 25);
        chart->addSeries(series);
        // An axis can be attached only after both it and the series belong to the chart, so
        // addAxis and addSeries come first.
        series->attachAxis(x);
        series->attachAxis(y);
    }
    auto* view = new QChartView(chart);
    view->setMinimumSize(420, 260);
    return Named(view, "SuccessChart");
}

} // namespace

TextDemoWindow::TextDemoWindow()
{
    setObjectName(QStringLiteral("TextDemoForm"));
    auto* fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    fileMenu->menuAction()->setObjectName(QStringLiteral("FileMenu"));
    fileMenu->addAction(Named(new QAction(QStringLiteral("Exit"), this), "ExitItem"));
    new FileDialogFilter(this);
    // The search is by class and the first filter is the only one so far; with SaveDlg made
    // earlier it could find the wrong one.
    findChild<FileDialogFilter*>()->setObjectName(QStringLiteral("OpenDlg"));
    Named(new FileDialogFilter(this), "SaveDlg");

    // Widgets made here without a parent get one when they are added to the tabs or a layout, so
    // the window deletes them all.
    auto* tabs = new QTabWidget;
    auto* page = Named(new QWidget, "ExamsTab");
    tabs->addTab(page, QStringLiteral("Exams"));
    tabs->addTab(Named(new QWidget, "ReportsTab"), QStringLiteral("Reports"));
    setCentralWidget(tabs);

    auto* grid = new QGridLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(Named(new QLabel, "NameLabel"));
    left->addWidget(Named(new QLabel, "InfoText"));
    auto* panel = Named(new QLabel, "StatusPanel");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    left->addWidget(panel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Named(new QPushButton, "SaveBtn"));
    buttons->addWidget(Named(new QPushButton, "PrintBtn"));
    buttons->addWidget(Named(new QToolButton, "ZoomBtn"));
    left->addLayout(buttons);
    left->addWidget(Named(new QCheckBox, "RememberChk"));
    auto* group = Named(new QGroupBox, "OptionsGroup");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Named(new QRadioButton, "Succ2"));
    groupLayout->addWidget(Named(new LabeledEdit, "SchoolEdit"));
    groupLayout->addWidget(Named(new QComboBox, "KindCombo"));
    left->addWidget(group);
    left->addStretch(1);
    grid->addLayout(left, 0, 0);

    auto* memo = Named(new QPlainTextEdit, "HelpMemo");
    memo->setMinimumHeight(80);
    grid->addWidget(memo, 0, 1);
    auto* list = Named(new QTreeWidget, "ResultList");
    list->setColumnCount(4);
    list->setMinimumHeight(90);
    grid->addWidget(list, 1, 0);
    grid->addWidget(MakeChart(), 1, 1);
    statusBar()->showMessage(QStringLiteral(" "));
}

} // namespace zembrik::test
