#pragma once
// The request protocol of the reports: the history with its current entry,
// the pending flag that is the one signal between requesters and the
// builder, navigation, the standard copies of a drill-down, and which exam
// and instance a request means. Plain data; the window wires it to buttons
// and its timer.

#include "model/list_registry.h"
#include "model/report_request.h"

#include <functional>
#include <vector>

namespace zembrik {

// A row of a select page as the reports read it back: id, item type, third value.
struct ReportId {
    int id = 0;
    int type = 0;
    int extra = 0;
    friend bool operator==(const ReportId&, const ReportId&) = default;
};

struct ReportSpine {
    RecordList<ReportRequest>* history = nullptr;
    bool* pending = nullptr;
    // Rows ticked on, and rows listed by, the last select page (sized by data).
    std::vector<ReportId> tickedIds;
    std::vector<ReportId> listedIds;
    // Runs after every change of the current entry (the history buttons).
    std::function<void()> historyChanged;

    ReportRequest* current() const { return history->cursor; }
    bool isPending() const { return *pending; }
};

// The requester protocol: nothing while a request waits; else a new
// request, filled by `fill`, becomes current and waits for the builder.
// True when a request was queued.
bool QueueReport(ReportSpine& spine, const std::function<void(ReportRequest&)>& fill);

struct HistoryButtons {
    bool next = false;
    bool prev = false;
};
HistoryButtons HistoryButtonStates(const RecordList<ReportRequest>& history);

// Next and Previous move the current entry (without looking at the pending
// flag) and mark it to be built; false when there is nowhere to go.
bool GoNewer(ReportSpine& spine);
bool GoOlder(ReportSpine& spine);

// Home: the catalogue (kind 8) of the current own exam, else of the current
// catalogue exam; nothing when the catalogue is shown or no exam is current.
bool GoHome(ReportSpine& spine, const Exam* myExam, const ExamInstance* myInstance, const Exam* exam,
            const ExamInstance* instance);

// A teacher change rebuilds the current entry (unless it is the catalogue)
// for that teacher (0 for none), in place.
void ChangeTeacher(ReportSpine& spine, int teacherId);

// A refused request leaves the history; the entry before it (else after it)
// becomes current and is built again. False when the history is then empty.
bool DropCurrentReport(ReportSpine& spine);

// Logout and a change of exam: the history, both id lists and the flag go.
void ResetReports(ReportSpine& spine);

// A drill-down's request from a frame's copy: kind, session, selectors, the
// flag field, node and the five ids; sub-kind, order, score type, combined
// type, group and the export flags keep their new-request values.
void CopyForDrillDown(const ReportRequest& from, ReportRequest& to);
// A select row's request: the drill-down copy plus the group selector and
// both export flags.
void CopyForSelectRow(const ReportRequest& from, ReportRequest& to);
// A catalogue row's request: kind, sub-kind, session, selectors, teacher and
// the four ids; the export flag is the button's.
void CopyForCatalogueRow(const ReportRequest& from, ReportRequest& to, bool pdf, bool excel);

// The exam and instance a request means: its own exam when its own-exam id
// is not 0, else its catalogue exam when that id is not 0.
struct ReportTarget {
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    bool own = false;
    bool found() const { return exam != nullptr && instance != nullptr; }
};
ReportTarget ResolveReportTarget(const ListRegistry& lists, const ReportRequest& request);

// Institution reports (kinds 14 and 15) are for administrators only; the
// dispatcher checks this, so history and drill-downs cannot get round it.
bool ReportKindAllowed(int kind, int userType);

// The ids a class or school selector stands for: one id, the ticked rows'
// ids (below 0) or the listed rows' ids (0).
std::vector<int> SelectorIds(int selector, const ReportSpine& spine);

} // namespace zembrik
