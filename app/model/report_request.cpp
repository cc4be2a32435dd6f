/*
 * Creates report requests and keeps the back/forward history, a list linked through newer and
 * older whose cursor marks the current request. PushReportRequest chooses between inserting and
 * appending, and both make the new request current. The history owns its requests until
 * ClearReportHistory deletes them.
 */
#include "model/report_request.h"

namespace zembrik {

ReportRequest* NewReportRequest()
{
    ReportRequest* r = new ReportRequest{};
    r->Session = -1;
    r->StudentSel = -1;
    r->ClassSel = -1;
    r->SchoolSel = -1;
    r->TeacherID = -1;
    r->ExamID = -1;
    r->InstanceID = -1;
    r->MyExamID = -1;
    r->MyInstanceID = -1;
    return r;
}

void FreeReportRequest(ReportRequest* request) { delete request; }

// Needs a current request that has a newer one, as PushReportRequest checks, so the tail never
// changes here. Newer entries are kept: with A, B, C and A current, pushing D gives A, D, B, C.
ReportRequest* InsertReportRequestAfterCurrent(RecordList<ReportRequest>& history, ReportRequest* r)
{
    ReportRequest* current = history.cursor;
    r->newer = current->newer;
    current->newer->older = r;
    current->newer = r;
    r->older = current;
    ++history.count;
    history.cursor = r;
    return r;
}

ReportRequest* AppendReportRequest(RecordList<ReportRequest>& history, ReportRequest* r)
{
    ++history.count;
    if (history.head == nullptr) {
        history.head = r;
        history.tail = r;
    } else {
        history.tail->newer = r;
        r->older = history.tail;
        history.tail = r;
    }
    history.cursor = r;
    return r;
}

ReportRequest* PushReportRequest(RecordList<ReportRequest>& history, ReportRequest* r)
{
    if (history.cursor != nullptr && history.cursor->newer != nullptr)
        return InsertReportRequestAfterCurrent(history, r);
    return AppendReportRequest(history, r);
}

void ClearReportHistory(RecordList<ReportRequest>& history)
{
    ReportRequest* r = history.head;
    while (r != nullptr) {
        ReportRequest* newer = r->newer;
        FreeReportRequest(r);
        r = newer;
    }
    history = {};
}

} // namespace zembrik
