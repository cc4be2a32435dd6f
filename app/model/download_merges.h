#pragma once
// The merges that make downloaded data the local data: the staged rosters
// replace the roster lists kind by kind, each staged exam's definition (and,
// after a reload, its sheets) goes into the exam list, then the staging
// lists are emptied and the database file is written.

#include "model/exam_links.h"
#include "model/list_registry.h"
#include "model/store_secrets.h"
#include "model/store_status.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zembrik {

// Which roster kinds were replaced; their current selections go.
struct RosterMergeOutcome {
    bool schools = false;
    bool classes = false;
    bool students = false;
    bool teachers = false;
};

// An own list that a replace would change: its kind (0 schools, 1 classes,
// 2 students, 3 teachers) and the counts before and after.
struct OwnListShrink {
    int kind = 0;
    int before = 0;
    int after = 0;
};

// The own school's download's loss (own_school_merge.h).
struct OwnSchoolLoss;

struct DownloadMergeContext {
    std::filesystem::path dbDir;
    StoreSecrets secrets = DefaultStoreSecrets();
    StatusSink status;
    std::u16string serviceHost;
    // Run on the UI thread right before an exam is changed or the roster
    // lists are freed, so that nothing keeps pointing into them.
    std::function<void(const RosterMergeOutcome&)> beforeRosterReplace;
    // The login's merge writes Users.xml unless told not to.
    bool saveUsers = true;
    // The own school's download: asked before it loses any own record (false
    // keeps every list), and the database backed up into `backupFolder`
    // (when set) before anything is replaced.
    std::function<bool(const OwnSchoolLoss&)> confirmLoss;
    std::filesystem::path backupFolder;
    std::tm localTime{};
};

struct DownloadMergeResult {
    // 1 merged and saved, 3 failed (what was merged stays in memory).
    int result = 3;
    RosterMergeOutcome rosters;
    std::string error; // for the log
};

// The list's time text of an instance created at `cts` (local time).
std::u16string InstanceTimeText(std::uint32_t cts);

// Empties the four roster staging lists and the exam staging list.
void ClearStagingLists(ListRegistry& r);

// Each roster kind with staged records replaces its list. While the roster
// lists are views of the own school's lists, those stay untouched and the
// staged rosters are dropped.
RosterMergeOutcome MergeDownloadedRosters(ListRegistry& r,
                                          const std::function<void(const RosterMergeOutcome&)>& before = {});

// "TRK", "MAT", ... in the name give the course of types 1, 2, 3 and 6 (the
// last code found in that order wins); other types have none.
int CourseFromExamName(int type, std::u16string_view name, int downloaded);

// One answer key per booklet from the staged per-section keys, at most 200
// questions and 199 letters each; keys of booklets past D are left out.
// True when topic links were joined.
bool JoinBookletKeys(Exam* target, const Exam& staged);

// The staged exam's definition replaces the target's (header fields as the
// merge takes them, sections, sessions, items, joined keys, maps). The
// target's instances and own fields stay. `withPublished` for the reload.
// The topic map comes from `topicMaps` (none: no map).
void MergeExamDefinition(Exam* target, const Exam& staged, bool withPublished, const TopicMapBuilder& topicMaps);

// Each staged instance's sheets go into the target's instance with its id
// (made when missing); one staged instance for a target with at most one
// goes into that one. A later sheet of a student wins, other local sheets
// and instances stay.
void MergeInstanceSheets(Exam* target, const Exam& staged);

// Rosters and staged exams into the lists, then the exam staging list
// emptied; no file is written. The reload takes the sheets and Published too.
RosterMergeOutcome MergeStagedRecords(ListRegistry& r, const DownloadMergeContext& context, bool withSheets);

// The login's merge: the user into Users.xml, rosters, exam definitions,
// then ZembrikData.xml.
DownloadMergeResult MergeDownloadedExams(ListRegistry& r, const User& user, const DownloadMergeContext& context);

// The reload's merge: rosters, exam definitions with their sheets, then
// ZembrikData.xml.
DownloadMergeResult MergeExamDetails(ListRegistry& r, const DownloadMergeContext& context);

} // namespace zembrik
