#pragma once
// The commands of the schools, exams and exam details downloads, for the
// one download sequence of service_download.h.

#include "web/exam_reply.h"
#include "web/roster_reply.h"
#include "web/service_download.h"

#include <atomic>
#include <functional>
#include <memory>

namespace zembrik {

// Set when the user cancelled: the walk's effects are then dropped.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// cmd=schools; the login's reader or the main window's.
DownloadCommand SchoolsCommand(SchoolsReader reader, CancelFlag cancelled = {});
// cmd=exams (the login's exam list).
DownloadCommand ExamsCommand(std::function<void(Exam*)> beforeRemove = {}, CancelFlag cancelled = {});
// cmd=exams_detail with update_students 0 or 1.
DownloadCommand ExamDetailsCommand(int updateStudents, std::function<void(Exam*)> beforeRemove = {},
                                   CancelFlag cancelled = {});

} // namespace zembrik
