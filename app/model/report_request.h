#pragma once
// A report request, which is also an entry of the back/forward history.

#include "model/record_list.h"

#include <cstdint>

namespace zembrik {

struct ReportRequest {
    std::int8_t Kind = 0;
    std::int8_t SubKind = 0;
    int Session = 0;
    int StudentSel = 0;
    int ClassSel = 0;
    int SchoolSel = 0;
    int TeacherID = 0;
    int ExamID = 0;
    int InstanceID = 0;
    int MyExamID = 0;
    int MyInstanceID = 0;
    int OrderOption = 0;
    int ScoreType = 0;
    int CombinedScoreType = 0;
    int GroupSel = 0;
    int PdfFlag = 0;
    int ExcelFlag = 0;
    int NodeID = 0;
    ReportRequest* newer = nullptr;
    ReportRequest* older = nullptr;
};

// A request with the selectors and ids at -1, everything else 0.
ReportRequest* NewReportRequest();
void FreeReportRequest(ReportRequest* request);

// Links the request right after the current one (or at the end when the
// current one is the newest or there is none) and makes it current.
ReportRequest* PushReportRequest(RecordList<ReportRequest>& history, ReportRequest* request);
ReportRequest* InsertReportRequestAfterCurrent(RecordList<ReportRequest>& history, ReportRequest* request);
ReportRequest* AppendReportRequest(RecordList<ReportRequest>& history, ReportRequest* request);
void ClearReportHistory(RecordList<ReportRequest>& history);

} // namespace zembrik
