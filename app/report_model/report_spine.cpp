/*
 * Keeps the report history and the pending flag in step. Queueing and going home push a new
 * request, next and previous move the cursor, a teacher change edits the current entry in place,
 * and a drop unlinks it. Each raises the flag for the builder, except a drop that empties the
 * history, which lowers it. The spine reaches both through pointers that nothing here tests, so
 * they must be set before any function that changes it. The rest copies requests, finds their exam
 * and expands selectors.
 */
#include "report_model/report_spine.h"

namespace zembrik {

namespace {
// The hook is optional, and calling an empty std::function would throw.
void Changed(ReportSpine& spine)
{
    if (spine.historyChanged) spine.historyChanged();
}
} // namespace

bool QueueReport(ReportSpine& spine, const std::function<void(ReportRequest&)>& fill)
{
    if (*spine.pending) return false;
    ReportRequest* r = NewReportRequest();
    if (r == nullptr) return false;
    // Filled before the push, so a request is complete when it enters the history and the hook
    // runs.
    fill(*r);
    PushReportRequest(*spine.history, r);
    Changed(spine);
    *spine.pending = true;
    return true;
}

HistoryButtons HistoryButtonStates(const RecordList<ReportRequest>& history)
{
    if (history.cursor == nullptr) return {};
    return {history.cursor->newer != nullptr, history.cursor->older != nullptr};
}

bool GoNewer(ReportSpine& spine)
{
    ReportRequest* c = spine.current();
    if (c == nullptr || c->newer == nullptr) return false;
    spine.history->cursor = c->newer;
    *spine.pending = true;
    Changed(spine);
    return true;
}

bool GoOlder(ReportSpine& spine)
{
    ReportRequest* c = spine.current();
    if (c == nullptr || c->older == nullptr) return false;
    spine.history->cursor = c->older;
    *spine.pending = true;
    Changed(spine);
    return true;
}

bool GoHome(ReportSpine& spine, const Exam* myExam, const ExamInstance* myInstance, const Exam* exam,
            const ExamInstance* instance)
{
    // An own exam without its instance does not count as own; the catalogue pair is tried instead.
    const bool own = myExam != nullptr && myInstance != nullptr;
    if (!own && (exam == nullptr || instance == nullptr)) return false;
    if (spine.current() != nullptr && spine.current()->Kind == 8) return false;
    ReportRequest* r = NewReportRequest();
    if (r == nullptr) return false;
    r->Kind = 8;
    // The pair not meant is zeroed, since ResolveReportTarget lets any nonzero own-exam id win
    // over the catalogue one.
    r->ExamID = own ? 0 : exam->EID;
    r->InstanceID = own ? 0 : instance->InstanceID;
    r->MyExamID = own ? myExam->EID : 0;
    r->MyInstanceID = own ? myInstance->InstanceID : 0;
    r->SchoolSel = 0;
    r->ClassSel = 0;
    r->TeacherID = 0;
    PushReportRequest(*spine.history, r);
    Changed(spine);
    *spine.pending = true;
    return true;
}

void ChangeTeacher(ReportSpine& spine, int teacherId)
{
    ReportRequest* c = spine.current();
    if (c == nullptr || c->Kind == 8) return;
    c->TeacherID = teacherId;
    *spine.pending = true;
}

void ResetReports(ReportSpine& spine)
{
    ClearReportHistory(*spine.history);
    spine.tickedIds.clear();
    spine.listedIds.clear();
    *spine.pending = false;
    Changed(spine);
}

bool DropCurrentReport(ReportSpine& spine)
{
    ReportRequest* c = spine.current();
    if (c == nullptr) return false;
    RecordList<ReportRequest>& h = *spine.history;
    // The neighbour is chosen while the entry is still linked, and the entry is freed last. With
    // A, B, C from oldest to newest and B current, A becomes current and is linked to C; with A
    // current, the head moves to B, which becomes current.
    ReportRequest* back = c->older != nullptr ? c->older : c->newer;
    if (c->older != nullptr)
        c->older->newer = c->newer;
    else
        h.head = c->newer;
    if (c->newer != nullptr)
        c->newer->older = c->older;
    else
        h.tail = c->older;
    --h.count;
    h.cursor = back;
    FreeReportRequest(c);
    *spine.pending = back != nullptr;
    Changed(spine);
    return back != nullptr;
}

void CopyForDrillDown(const ReportRequest& from, ReportRequest& to)
{
    to.Kind = from.Kind;
    to.Session = from.Session;
    to.NodeID = from.NodeID;
    to.StudentSel = from.StudentSel;
    to.ClassSel = from.ClassSel;
    to.SchoolSel = from.SchoolSel;
    to.TeacherID = from.TeacherID;
    to.ExamID = from.ExamID;
    to.InstanceID = from.InstanceID;
    to.MyExamID = from.MyExamID;
    to.MyInstanceID = from.MyInstanceID;
}

void CopyForSelectRow(const ReportRequest& from, ReportRequest& to)
{
    CopyForDrillDown(from, to);
    to.GroupSel = from.GroupSel;
    to.PdfFlag = from.PdfFlag;
    to.ExcelFlag = from.ExcelFlag;
}

void CopyForCatalogueRow(const ReportRequest& from, ReportRequest& to, bool pdf, bool excel)
{
    to.Kind = from.Kind;
    to.SubKind = from.SubKind;
    to.Session = from.Session;
    to.StudentSel = from.StudentSel;
    to.ClassSel = from.ClassSel;
    to.SchoolSel = from.SchoolSel;
    to.TeacherID = from.TeacherID;
    to.ExamID = from.ExamID;
    to.InstanceID = from.InstanceID;
    to.MyExamID = from.MyExamID;
    to.MyInstanceID = from.MyInstanceID;
    to.PdfFlag = pdf ? 1 : 0;
    to.ExcelFlag = excel ? 1 : 0;
}

ReportTarget ResolveReportTarget(const ListRegistry& lists, const ReportRequest& request)
{
    ReportTarget t;
    int instanceId = 0;
    // The instance id comes from the same pair as the exam id. `own` is set even when the lookup
    // finds no exam, so callers must ask found().
    if (request.MyExamID != 0) {
        t.exam = FindMyExam(lists, request.MyExamID);
        instanceId = request.MyInstanceID;
        t.own = true;
    } else if (request.ExamID != 0) {
        t.exam = FindExam(lists, request.ExamID);
        instanceId = request.InstanceID;
    }
    if (t.exam != nullptr) t.instance = FindExamInstance(t.exam, instanceId);
    return t;
}

// Kind 14 with user type 7 is refused and with 8 allowed; kind 8 passes for every type.
bool ReportKindAllowed(int kind, int userType) { return (kind != 14 && kind != 15) || userType == 8; }

std::vector<int> SelectorIds(int selector, const ReportSpine& spine)
{
    // A selector of 12 gives {12} without a look at the rows, -1 the ticked rows and 0 the listed
    // ones, in row order with repeats kept.
    if (selector > 0) return {selector};
    const std::vector<ReportId>& rows = selector < 0 ? spine.tickedIds : spine.listedIds;
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const ReportId& r : rows) ids.push_back(r.id);
    return ids;
}

} // namespace zembrik
