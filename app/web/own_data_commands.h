#pragma once
// The commands of the own exams, own school, topic trees and course tree
// downloads, for the one download sequence of service_download.h.

#include "web/service_downloads.h"

#include <filesystem>
#include <functional>
#include <string>

namespace zembrik {

// cmd=my_exams_detail for all own exams (globalId below 1) or one.
DownloadCommand MyExamsDetailCommand(int updateStudents, int globalId, std::function<void(Exam*)> beforeRemove = {},
                                     CancelFlag cancelled = {});

// cmd=my_school_detail.
DownloadCommand MySchoolDetailCommand(CancelFlag cancelled = {});

// cmd=topic_tree with update_students; the joined text is kept in
// `myTopicsPath` (none when empty).
DownloadCommand TopicTreeCommand(int updateStudents, std::u16string keyText, std::filesystem::path myTopicsPath,
                                 CancelFlag cancelled = {});

// cmd=havremont_topic_tree.
DownloadCommand CourseTreeCommand(CancelFlag cancelled = {});

} // namespace zembrik
