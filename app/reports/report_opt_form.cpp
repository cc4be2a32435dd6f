/*
 * Builds the options dialog in code and carries values between its controls and the AdjustmentInfo
 * the host points to, which must be set before the dialog is shown. Each showing loads the stored
 * options with signals blocked; from then on a change compares the controls with the stored
 * options and enables OK and Save once they differ. Edits live in the controls alone until one of
 * these two writes them back. OK then runs the host's callbacks, Save writes the settings file,
 * and Cancel just closes.
 */
#include "reports/report_opt_form.h"

#include "model/settings_files.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace zembrik {

namespace {

// The parent owns the label, so callers may drop the returned pointer.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, 20);
    return l;
}

// The entries read 1 to 6 but the form works with their index, one less: the entry "3" is index 2.
// Adding or reordering entries changes what an index means.
QComboBox* Levels(QWidget* parent, const char* name, int x, int y)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (int i = 1; i <= 6; ++i) c->addItem(QString::number(i));
    c->setGeometry(x, y, 160, 24);
    return c;
}

// A group box at (x, y) with its radio buttons side by side.
std::vector<QRadioButton*> Radios(QWidget* parent, const char* box, int x, int y, int w,
                                  std::initializer_list<std::pair<const char*, QString>> buttons)
{
    auto* group = new QGroupBox(parent);
    group->setObjectName(QLatin1String(box));
    group->setGeometry(x, y, w, 30);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(6, 0, 6, 0);
    // One button group per box keeps the choice exclusive within its row; picking a button in one
    // row leaves the other rows alone.
    auto* exclusive = new QButtonGroup(group);
    std::vector<QRadioButton*> out;
    for (const auto& [name, text] : buttons) {
        auto* r = new QRadioButton(text, group);
        r->setObjectName(QLatin1String(name));
        exclusive->addButton(r);
        layout->addWidget(r);
        // Kept in the order given, since the constructor assigns the form's members by position.
        out.push_back(r);
    }
    return out;
}

} // namespace

// Only builds the controls; they show no stored options until FormShow runs.
ReportOptForm::ReportOptForm(ReportOptHost host, QWidget* parent) : QDialog(parent), host_(std::move(host))
{
    setObjectName(QStringLiteral("ReportOptForm"));
    setWindowTitle(QStringLiteral("Rapor Seçenekleri"));
    setFixedSize(500, 374);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    setFont(font);
    Label(this, "StudentsLbl", QStringLiteral("Öğrenci Karneleri"), 125, 8, 180);
    Label(this, "OthersLbl", QStringLiteral("Şube/Okul/Koordinatör"), 319, 8, 180);
    Label(this, "SubsectTreeLbl", QStringLiteral("Alt Bölümler"), 10, 34, 110);
    Label(this, "TopicTreeLabel", QStringLiteral("Konular"), 10, 64, 110);
    SubsectTreeLevelStudents = Levels(this, "SubsectTreeLevelStudents", 125, 32);
    SubsectTreeLevelOthers = Levels(this, "SubsectTreeLevelOthers", 319, 32);
    TopicTreeLevelStudents = Levels(this, "TopicTreeLevelStudents", 125, 62);
    TopicTreeLevelOthers = Levels(this, "TopicTreeLevelOthers", 319, 62);
    const QString yes = QStringLiteral("Evet"), no = QStringLiteral("Hayır");
    // yesOut and noOut are addresses of the form's own button members, so the loop over the rows
    // can fill them in. A wrong address here would leave a member null and break controls() and
    // setControls().
    struct Row {
        const char* label;
        QString text;
        const char* box;
        const char* yesName;
        QString yesText;
        const char* noName;
        QString noText;
        QRadioButton** yesOut;
        QRadioButton** noOut;
    };
    // In the last row the first button is OrderCalcStudent and the second OrderCalcScores. The
    // stored value 1 means scores, so this row's second button stands for 1, where the other rows
    // have it on the first.
    const Row rows[] = {
        {"SubsectionLbl", QStringLiteral("Alt Bölümleri Göster"), "SubsectionsBox", "SubsectionsYes", yes,
         "SubsectionsNo", no, &SubsectionsYes, &SubsectionsNo},
        {"showTopicLbl", QStringLiteral("Konu Analizi Göster"), "SubjectAnalysisBox", "SubjectAnalysisYes", yes,
         "SubjectAnalysisNo", no, &SubjectAnalysisYes, &SubjectAnalysisNo},
        {"OrderLbl", QStringLiteral("Öğrenci Karnesi Sıralama"), "OrderBox", "OrderYes", yes, "OrderNo", no, &OrderYes,
         &OrderNo},
        {"ClassSchoolLbl", QStringLiteral("Karne Şb/Okul/Genel"), "ClassSchoolBox", "ClassSchoolYes", yes,
         "ClassSchoolNo", no, &ClassSchoolYes, &ClassSchoolNo},
        {"NetpercentLbl", QStringLiteral("Net Yüzde Göster"), "NetpercentBox", "NetpercentYes", yes, "NetpercentNo", no,
         &NetpercentYes, &NetpercentNo},
        {"ReportOrderCalcLbl", QStringLiteral("Rapor Sıralama Hesaplama"), "OrderCalcBox", "OrderCalcStudent",
         QStringLiteral("Öğrenciler"), "OrderCalcScores", QStringLiteral("Puanlar"), &OrderCalcStudent,
         &OrderCalcScores},
    };
    // Six rows, 34 apart, run from 100 to 270 and leave y at 304 for the graphics row, whose 30
    // pixel box ends at 334, just where the buttons begin. One more row would push the graphics
    // box to 338, over the buttons, so the button position and the form's height would have to
    // grow with it.
    int y = 100;
    for (const Row& r : rows) {
        // The 5 pixel shift centres a 20 pixel label on the 30 pixel box beside it.
        Label(this, r.label, r.text, 10, y + 5, 200);
        auto buttons = Radios(this, r.box, 215, y, 270, {{r.yesName, r.yesText}, {r.noName, r.noText}});
        *r.yesOut = buttons[0];
        *r.noOut = buttons[1];
        y += 34;
    }
    Label(this, "GraphicsLbl", QStringLiteral("Gelişim Grafik"), 10, y + 5, 200);
    auto graphics =
        Radios(this, "GraphicsBox", 215, y, 270,
               {{"GraphicsYes", yes}, {"GraphicsStOnly", QStringLiteral("Sadece Öğrenci")}, {"GraphicsNo", no}});
    GraphicsYes = graphics[0];
    GraphicsStOnly = graphics[1];
    GraphicsNo = graphics[2];
    auto button = [this](const char* name, const QString& text, int x) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 334, 120, 30);
        return b;
    };
    OKButton = button("OKButton", QStringLiteral("Tamam"), 40);
    SaveBtn = button("SaveBtn", QStringLiteral("Kaydet"), 190);
    CancelButton = button("CancelButton", QStringLiteral("İptal"), 340);
    // Both stay off until ControlChanged finds a difference from the stored options.
    OKButton->setEnabled(false);
    SaveBtn->setEnabled(false);
    connect(OKButton, &QPushButton::clicked, this, &ReportOptForm::OKButtonClick);
    connect(SaveBtn, &QPushButton::clicked, this, &ReportOptForm::SaveBtnClick);
    connect(CancelButton, &QPushButton::clicked, this, &ReportOptForm::CancelButtonClick);
    for (QComboBox* c :
         {SubsectTreeLevelStudents, TopicTreeLevelStudents, SubsectTreeLevelOthers, TopicTreeLevelOthers})
        connect(c, &QComboBox::currentIndexChanged, this, &ReportOptForm::ControlChanged);
    // Must follow the creation of the last radio button, since findChildren sees just what exists
    // now. One choice toggles two buttons, one off and one on, so ControlChanged runs twice; it
    // only compares and enables, so the repeat does no harm.
    for (QRadioButton* r : findChildren<QRadioButton*>())
        connect(r, &QRadioButton::toggled, this, &ReportOptForm::ControlChanged);
}

// Reads one button of each pair, as the group keeps the other one opposite. The result is in the
// controls' own terms, with levels as list indexes; ControlsDiffer, ApplyOk and SavedValues relate
// it to the stored options.
ReportOptionValues ReportOptForm::controls() const
{
    ReportOptionValues c;
    c.subsectTreeShowLevelStudents = SubsectTreeLevelStudents->currentIndex();
    c.topicTreeShowLevelStudents = TopicTreeLevelStudents->currentIndex();
    c.subsectTreeShowLevelOthers = SubsectTreeLevelOthers->currentIndex();
    c.topicTreeShowLevelOthers = TopicTreeLevelOthers->currentIndex();
    c.showSubsects = SubsectionsYes->isChecked() ? 1 : 0;
    c.showSubjectAnalysis = SubjectAnalysisYes->isChecked() ? 1 : 0;
    c.showStudentOrders = OrderYes->isChecked() ? 1 : 0;
    c.showClassSchoolSuccess = ClassSchoolYes->isChecked() ? 1 : 0;
    // Three states: 1 for yes, 2 for students only, 0 for no.
    c.showGraphics = GraphicsYes->isChecked() ? 1 : GraphicsStOnly->isChecked() ? 2 : 0;
    c.orderCalcMethod = OrderCalcScores->isChecked() ? 1 : 0;
    c.AllowPercentageNets = NetpercentYes->isChecked() ? 1 : 0;
    return c;
}

// Expects values in the controls' terms, as ControlsFromValues returns them, not the stored
// options themselves.
void ReportOptForm::setControls(const ReportOptionValues& c)
{
    SubsectTreeLevelStudents->setCurrentIndex(c.subsectTreeShowLevelStudents);
    TopicTreeLevelStudents->setCurrentIndex(c.topicTreeShowLevelStudents);
    SubsectTreeLevelOthers->setCurrentIndex(c.subsectTreeShowLevelOthers);
    TopicTreeLevelOthers->setCurrentIndex(c.topicTreeShowLevelOthers);
    // Turns on the wanted button and lets the group turn off its partner. Unticking would not
    // work: an exclusive group keeps its ticked button until another one is ticked. A value other
    // than 1 selects the second button.
    auto pair = [](QRadioButton* yes, QRadioButton* no, bool on) { (on ? yes : no)->setChecked(true); };
    pair(SubsectionsYes, SubsectionsNo, c.showSubsects == 1);
    pair(SubjectAnalysisYes, SubjectAnalysisNo, c.showSubjectAnalysis == 1);
    pair(OrderYes, OrderNo, c.showStudentOrders == 1);
    pair(ClassSchoolYes, ClassSchoolNo, c.showClassSchoolSuccess == 1);
    // The scores button comes first here because 1 stands for it, matching what controls() reads.
    pair(OrderCalcScores, OrderCalcStudent, c.orderCalcMethod == 1);
    pair(NetpercentYes, NetpercentNo, c.AllowPercentageNets == 1);
    (c.showGraphics == 1 ? GraphicsYes : c.showGraphics == 2 ? GraphicsStOnly : GraphicsNo)->setChecked(true);
}

void ReportOptForm::showEvent(QShowEvent* event)
{
    // Runs before the base handler, so the controls are filled by the time the dialog appears.
    FormShow();
    QDialog::showEvent(event);
}

void ReportOptForm::FormShow()
{
    // Without text tables the texts set in the constructor stay.
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, "ReportOptForm", {host_.userType});
    // Loading the controls is no change of the user's.
    const QSignalBlocker quiet(this);
    // Blocking the dialog's signals does not silence its children, so each one is blocked by
    // itself. Otherwise each control set below would call ControlChanged while the others still
    // held old values, and OK and Save would come on without the user touching anything.
    for (QObject* o : findChildren<QObject*>()) o->blockSignals(true);
    setControls(ControlsFromValues(ReadReportOptions(*host_.adjustments)));
    for (QObject* o : findChildren<QObject*>()) o->blockSignals(false);
    // Called by hand because the blocked signals brought no call: one comparison, made once all
    // the controls are loaded.
    ControlChanged();
}

// Works in one direction: it enables the buttons but does not disable them when the user returns
// to the stored choices.
void ReportOptForm::ControlChanged()
{
    if (ControlsDiffer(controls(), ReadReportOptions(*host_.adjustments))) {
        OKButton->setEnabled(true);
        SaveBtn->setEnabled(true);
    }
}

void ReportOptForm::OKButtonClick()
{
    // Starts from the full stored options, so that fields ApplyOk leaves alone are written back as
    // they were.
    ReportOptionValues values = ReadReportOptions(*host_.adjustments);
    const OkOutcome outcome = ApplyOk(controls(), values);
    // Written before the callbacks run, so whatever they read from the adjustments is already new.
    WriteReportOptions(values, *host_.adjustments);
    // Re-evaluation comes before the rebuild, so that a report built again can show the new ranks.
    // A changed option that leaves the rank method alone asks for the rebuild only.
    if (outcome.orderChanged && host_.reevaluateCurrentInstance) host_.reevaluateCurrentInstance();
    if (outcome.anyChanged && host_.rebuildReport) host_.rebuildReport();
    OKButton->setEnabled(false);
    done(QDialog::Accepted);
}

void ReportOptForm::SaveBtnClick()
{
    // The adjustments in memory are updated first because SaveAdjustments writes the file from
    // them.
    WriteReportOptions(SavedValues(controls(), ReadReportOptions(*host_.adjustments)), *host_.adjustments);
    const auto path = host_.dbFolder / "Adjustments.xml";
    const StoreResult r = SaveAdjustments(*host_.adjustments, path);
    // On a failed write the status shows the message and the path; the new options stay in memory
    // and the dialog closes as accepted all the same.
    if (!r && host_.showStatus)
        host_.showStatus(toQString(GetText("NoForm", "Message", 89)) + QString::fromStdString(path.string()));
    SaveBtn->setEnabled(false);
    done(QDialog::Accepted);
}

// Nothing to undo: the adjustments were not touched, and the next showing loads the controls from
// them again.
void ReportOptForm::CancelButtonClick() { done(QDialog::Rejected); }

} // namespace zembrik
