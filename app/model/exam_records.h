#pragma once
// Exam records: the exam with its sections, sessions, answer keys and extra
// items; an exam instance with its answer sheets and statistics; the topic
// node and the per-exam tree map. Records are plain, zero-initialised and
// owned by the list that holds them; the Free routines release a record with
// everything that hangs from it (they never unlink it).

#include "model/record_list.h"
#include "model/record_revisions.h"
#include "model/wtext.h"

#include <cstdint>
#include <memory>

namespace zembrik {

inline constexpr int kMaxKeyQuestions = 200;
// Booklets A to D: a key's or a sheet's Set runs 1 to 4.
inline constexpr int kMaxBooklets = 4;
inline constexpr int kSessionSectionSlots = 12;
inline constexpr int kTopicLevels = 7;

struct SubSect {
    int ID = 0;
    WText<100> Name;
    int NumQS = 0;
    int Offset = 0;
    SubSect* next = nullptr;
    SubSect* prev = nullptr;
};

struct Section {
    int SectionID = 0;
    WText<100> Name;
    int NumQS = 0;
    int ValidQS = 0;
    ChildList<SubSect> subsections;
    double Weight = 0.0;
    int Session = 0;
    int ScholarshipWeight = 0;
    Section* next = nullptr;
    Section* prev = nullptr;
};

struct SsnInfo {
    std::int8_t SsnCnt = 0;
    int Sections[kSessionSectionSlots] = {};
    int SsnGrp = 0;
    SsnInfo* next = nullptr;
    SsnInfo* prev = nullptr;
};

struct AnswerKey {
    int Section = 0;
    int Set = 0;
    int Len = 0;
    int OEs = 0;
    int Order[kMaxKeyQuestions] = {};
    int TEs = 0;
    int Topics[kMaxKeyQuestions] = {};
    int SEs = 0;
    int Subsects[kMaxKeyQuestions] = {};
    int QWs = 0;
    double Qweights[kMaxKeyQuestions] = {};
    WText<kMaxKeyQuestions + 1> Answers;
    AnswerKey* next = nullptr;
    AnswerKey* prev = nullptr;
};

struct Fib {
    int Section = 0;
    int Index = 0;
    int Numblanks = 0;
    int Set = 0;
    int Type = 0;
    WText<50> Answer;
    Fib* next = nullptr;
    Fib* prev = nullptr;
};

struct Essay {
    int Section = 0;
    int Index = 0;
    int NumRubrikItems = 0;
    int Set = 0;
    int Type = 0;
    WText<50> Answer;
    Essay* next = nullptr;
    Essay* prev = nullptr;
};

// Statistics cells. The topic cell's id is the file's TopicID.
struct EvalTopic {
    int TopicID = 0;
    int NCorr = 0;
    int NWrong = 0;
    int NEmpty = 0;
    int NFibCorr = 0;
    int NFibWrong = 0;
    int NFibEmpty = 0;
    int NOpen = 0;
    double Points = 0.0;
    EvalTopic* next = nullptr;
    EvalTopic* prev = nullptr;
};

struct EvalSubSect {
    int ID = 0;
    int NCorr = 0;
    int NWrong = 0;
    int NEmpty = 0;
    int NFibCorr = 0;
    int NFibWrong = 0;
    int NFibEmpty = 0;
    int NOpen = 0;
    double Points = 0.0;
    EvalSubSect* next = nullptr;
    EvalSubSect* prev = nullptr;
};

struct EvalSubSectSum {
    int ID = 0;
    int NCorr = 0;
    int NWrong = 0;
    int NEmpty = 0;
    int NFibCorr = 0;
    int NFibWrong = 0;
    int NFibEmpty = 0;
    int NOpen = 0;
    double Points = 0.0;
    double Average = 0.0;
    EvalSubSectSum* next = nullptr;
    EvalSubSectSum* prev = nullptr;
};

// Six values, one per score type. The plain value is slot 0, the one the
// database file keeps, so code that knows one score type reads and writes it
// as a double.
template <class T>
struct TypeSlots {
    static constexpr int kCount = 6;
    T v[kCount] = {};

    T& operator[](int i) { return v[i]; }
    const T& operator[](int i) const { return v[i]; }
    operator T() const { return v[0]; }
    TypeSlots& operator=(T value)
    {
        v[0] = value;
        return *this;
    }
};

inline constexpr int kScoreTypes = TypeSlots<double>::kCount;

// The combined YGS+LYS (0-11) and TYT+AYT (12-15) score types. Only the
// records of a combined run carry these blocks; other statistics stay small.
inline constexpr int kCombinedScores = 16;

struct CombinedFigures {
    double CombWeighted[kCombinedScores] = {};
    double CombWeightedSum[kCombinedScores] = {};
    double CombScore[kCombinedScores] = {};
    int CombClassOrder[kCombinedScores] = {};
    int CombSchoolOrder[kCombinedScores] = {};
    int CombGeneralOrder[kCombinedScores] = {};
};

struct CombinedAverages {
    double CombAvr[kCombinedScores] = {};
    int CombSchoolOrder[kCombinedScores] = {};
    int CombGeneralOrder[kCombinedScores] = {};
};

// One student's figures in one section (SectionID 0: the totals).
struct EvalSect {
    // The id, the links and the counts lead: a walk of every pupil's cells
    // reads only these, two cache lines of a record of eight.
    int SectionID = 0;
    EvalSect* next = nullptr;
    ChildList<EvalTopic> topics;
    ChildList<EvalSubSect> subsects;
    int Correct = 0;
    int Wrong = 0;
    int Empty = 0;
    int FibCorrect = 0;
    int FibWrong = 0;
    int FibEmpty = 0;
    int OpenCount = 0;
    double OpenPoints = 0.0;
    TypeSlots<double> Score;
    double Net = 0.0;
    double HP = 0.0;
    double SP = 0.0;
    TypeSlots<double> ASP;
    TypeSlots<double> TASP;
    double SBS = 0.0;
    double YgsScores[kScoreTypes] = {};
    double LysScore = 0.0;
    double TytScore = 0.0;
    double AytScore = 0.0;
    int ClassOrder = 0;
    int SchoolOrder = 0;
    int GeneralOrder = 0;
    int ClassTypeOrders[kScoreTypes] = {};
    int SchoolTypeOrders[kScoreTypes] = {};
    int GeneralTypeOrders[kScoreTypes] = {};
    std::unique_ptr<CombinedFigures> combined;
    EvalSect* prev = nullptr;
};

struct Eval {
    int SID = 0;
    int EvaluatedAt = 0;
    ChildList<EvalSect> sections;
    Eval* next = nullptr;
    Eval* prev = nullptr;
};

// Group records: SectionID holds the position (0 whole exam, k the k-th
// section), not the section's id.
struct EvalGeneral {
    int GroupKey = 0;
    int SectionID = 0;
    int EvaluatedAt = 0;
    double AvrScore = 0.0;
    double AvrTypeScores[kScoreTypes] = {};
    double AvrNet = 0.0;
    double AvrCorrectPct = 0.0;
    double AvrWrongPct = 0.0;
    double AvrEmptyPct = 0.0;
    int TotalParts = 0;
    // Of TotalParts, the students whose whole-exam score is no score.
    int UnscoredParts = 0;
    int TotalSchoolParts = 0;
    int TotalClassParts = 0;
    ChildList<EvalTopic> topics;
    ChildList<EvalSubSectSum> subsects;
    std::unique_ptr<CombinedAverages> combined;
    EvalGeneral* next = nullptr;
    EvalGeneral* prev = nullptr;
};

struct EvalSchool {
    int ScID = 0;
    int SectionID = 0;
    int EvaluatedAt = 0;
    double AvrScore = 0.0;
    double AvrTypeScores[kScoreTypes] = {};
    double AvrNet = 0.0;
    double AvrCorrectPct = 0.0;
    double AvrWrongPct = 0.0;
    double AvrEmptyPct = 0.0;
    int TotalParts = 0;
    // Of TotalParts, the students whose whole-exam score is no score.
    int UnscoredParts = 0;
    int TotalClassParts = 0;
    int GeneralOrder = 0;
    int GeneralTypeOrders[kScoreTypes] = {};
    ChildList<EvalTopic> topics;
    ChildList<EvalSubSectSum> subsects;
    std::unique_ptr<CombinedAverages> combined;
    EvalSchool* next = nullptr;
    EvalSchool* prev = nullptr;
};

struct EvalClass {
    int CID = 0;
    int SectionID = 0;
    int EvaluatedAt = 0;
    double AvrScore = 0.0;
    double AvrTypeScores[kScoreTypes] = {};
    double AvrNet = 0.0;
    double AvrCorrectPct = 0.0;
    double AvrWrongPct = 0.0;
    double AvrEmptyPct = 0.0;
    int TotalParts = 0;
    // Of TotalParts, the students whose whole-exam score is no score.
    int UnscoredParts = 0;
    int SchoolOrder = 0;
    int SchoolTypeOrders[kScoreTypes] = {};
    int GeneralOrder = 0;
    int GeneralTypeOrders[kScoreTypes] = {};
    ChildList<EvalTopic> topics;
    ChildList<EvalSubSectSum> subsects;
    std::unique_ptr<CombinedAverages> combined;
    EvalClass* next = nullptr;
    EvalClass* prev = nullptr;
};

// One student's answer sheet; also the entry of the reading result queue.
struct Scan {
    int SID = 0;
    int Set = 0;
    WText<kMaxKeyQuestions + 1> Answers;
    WText<10> BDate;
    WText<22> ECode;
    ChildList<Fib> fibs;
    ChildList<Essay> essays;
    Scan* next = nullptr;
    Scan* prev = nullptr;
};

// A sitting's sheets and statistics grow with the roll.
template <>
inline constexpr bool kRollList<ChildList<Scan>> = true;
template <>
inline constexpr bool kRollList<ChildList<Eval>> = true;
template <>
inline constexpr bool kRollList<ChildList<EvalGeneral>> = true;
template <>
inline constexpr bool kRollList<ChildList<EvalSchool>> = true;
template <>
inline constexpr bool kRollList<ChildList<EvalClass>> = true;

// The versions of what a statistics run reads: the sitting's sheets, the
// exam's definition (keys, weights, cancelled questions, sections) and the
// roster.
struct StatisticsInputs {
    std::uint64_t sheets = 0;
    std::uint64_t exam = 0;
    std::uint64_t roster = 0;
    bool operator==(const StatisticsInputs&) const = default;
};

struct ExamInstance {
    int InstanceID = 0;
    WText<50> ITS;
    std::uint32_t CTS = 0;
    ChildList<Scan> scans;
    ChildList<Eval> evals;
    ChildList<EvalGeneral> evalGenerals;
    ChildList<EvalSchool> evalSchools;
    ChildList<EvalClass> evalClasses;
    std::uint32_t LastModified = 0;
    int SendStatus = 0;
    // In memory only: renewed on every change of the sheets. An evaluation
    // keeps the versions of the inputs it read, and names the statistics it
    // made (0: none made in this session), a name that changes only when
    // they were made from other inputs.
    std::uint64_t Revision = NextRecordRevision();
    std::uint64_t EvaluatedRevision = 0;
    StatisticsInputs EvaluatedInputs;
    WText<50> STS;
    ExamInstance* next = nullptr;
    ExamInstance* prev = nullptr;
};

// A node of a topic tree or of an exam's tree map.
struct Topic {
    int ID = 0;
    int Grade = 0;
    WText<100> Code;
    int Level = 0;
    int altID = 0;
    WText<20> altType;
    WText<600> Desc;
    int QuestionCount = 0;
    int ChildCount = 0;
    Topic* parent = nullptr;
    Topic* firstChild = nullptr;
    Topic* lastChild = nullptr;
    Topic* next = nullptr;
    Topic* prev = nullptr;
};

struct ExamTreeMap {
    Topic* firstRoot = nullptr;
    Topic* lastRoot = nullptr;
    // In memory only: each map made gets its own, so a reader that keeps
    // what it built from an exam's map tells a rebuilt map from the one it
    // read, even one made at the freed one's address.
    std::uint64_t Revision = 0;
};

struct Exam {
    int EID = 0;
    int IID = 0;
    int GlobalID = 0;
    int MHavremontEID = 0;
    int MHavremontIID = 0;
    WText<50> ETS;
    WText<50> ExamName;
    WText<100> Info;
    std::int8_t GradeID = 0;
    std::int8_t CrsID = 0;
    std::int8_t Type = 0;
    std::int8_t MyType = 0;
    std::int8_t Evaluation = 0;
    int NumWPT = 0;
    int SUC = 0;
    int Published = 0;
    int DeletedFromInternet = 0;
    int Locked = 0;
    int CreatedBy = 0;
    WText<100> CreatedName;
    WText<100> CreatedLastName;
    int CreatedSchoolId = 0;
    ChildList<SsnInfo> sessions;
    ChildList<AnswerKey> answerKeys;
    ChildList<ExamInstance> instances;
    ChildList<Section> sections;
    ChildList<Fib> fibs;
    ChildList<Essay> essays;
    ExamTreeMap* topicMap = nullptr;
    ExamTreeMap* sectionMap = nullptr;
    int ATTID = 0;
    // In memory only: renewed by every change of the definition through the
    // model's functions (CopyExam, the appends and removals of keys,
    // sections and questions).
    std::uint64_t Revision = NextRecordRevision();
    Exam* next = nullptr;
    Exam* prev = nullptr;
};

// The number of questions a key's per-question lists hold: its Len, cut to
// the lists' size.
int KeyLength(const AnswerKey& key);

// Constructors: zero-filled records (NewScan: booklet 1).
Exam* NewExam();
Section* NewSection();
SubSect* NewSubSect();
SsnInfo* NewSession();
AnswerKey* NewAnswerKey();
Fib* NewFib();
Essay* NewEssay();
ExamInstance* NewExamInstance();
Scan* NewScan();
Eval* NewEval();
EvalSect* NewEvalSect();
EvalGeneral* NewEvalGeneral();
EvalSchool* NewEvalSchool();
EvalClass* NewEvalClass();
EvalTopic* NewEvalTopic();
EvalSubSect* NewEvalSubSect();
EvalSubSectSum* NewEvalSubSectSum();
Topic* NewTopicNode();
ExamTreeMap* NewExamTreeMap();

// Free routines.
void FreeScan(Scan* scan);
void FreeEvalSect(EvalSect* sect);
void FreeEval(Eval* eval);
void FreeEvalGeneral(EvalGeneral* record);
void FreeEvalSchool(EvalSchool* record);
void FreeEvalClass(EvalClass* record);
void FreeSection(Section* section);
void FreeExamInstance(ExamInstance* instance);
void FreeExam(Exam* exam);
void FreeTopicNode(Topic* node);
void FreeExamTreeMap(ExamTreeMap* map);

// Lists inside records.
Section* AppendSection(Exam* exam, Section* section);
void RemoveSection(Exam* exam, Section* section);
void AppendSubSect(Section* section, SubSect* sub);
void RemoveSubSect(Section* section, SubSect* sub);
void AppendSession(Exam* exam, SsnInfo* session);
void RemoveSession(Exam* exam, SsnInfo* session);
void AppendAnswerKey(Exam* exam, AnswerKey* key);
void RemoveAnswerKey(Exam* exam, AnswerKey* key);
void AppendFibQuestion(Exam* exam, Fib* fib);
void RemoveFibQuestion(Exam* exam, Fib* fib);
void AppendEssayQuestion(Exam* exam, Essay* essay);
void RemoveEssayQuestion(Exam* exam, Essay* essay);
void AppendExamInstance(Exam* exam, ExamInstance* instance);
void RemoveExamInstance(Exam* exam, ExamInstance* instance);
// Both mark the sheets changed.
void AppendScan(ExamInstance* instance, Scan* scan);
void RemoveScan(ExamInstance* instance, Scan* scan);
// To be called after a sheet of the sitting changed in place (its pupil,
// booklet or answers), so every reader made before sees it is stale.
void MarkSheetsChanged(ExamInstance* instance);
void MarkExamChanged(Exam* exam);
// The versions of a sitting's inputs as they are now (exam may be null).
StatisticsInputs StatisticsInputsOf(const Exam* exam, const ExamInstance& instance);
// The one freshness test of a sitting's statistics: made by a run of this
// session from the inputs as they are now. Statistics read from a file
// carry no versions of the roster or definition they were made from, so
// they are made again once before they are read.
bool StatisticsCurrent(const Exam* exam, const ExamInstance& instance);
void AppendScanFib(Scan* scan, Fib* fib);
void AppendScanEssay(Scan* scan, Essay* essay);
void AppendEval(ExamInstance* instance, Eval* eval);
void AppendEvalGeneral(ExamInstance* instance, EvalGeneral* record);
void AppendEvalSchool(ExamInstance* instance, EvalSchool* record);
void AppendEvalClass(ExamInstance* instance, EvalClass* record);
EvalSect* AppendEvalSect(Eval* eval, EvalSect* sect);
void AppendEvalSectTopic(EvalSect* sect, EvalTopic* cell);
void AppendEvalSectSubSect(EvalSect* sect, EvalSubSect* cell);
void AppendEvalGeneralTopic(EvalGeneral* record, EvalTopic* cell);
void AppendEvalSchoolTopic(EvalSchool* record, EvalTopic* cell);
void AppendEvalClassTopic(EvalClass* record, EvalTopic* cell);
void AppendEvalGeneralSubSect(EvalGeneral* record, EvalSubSectSum* cell);
void AppendEvalSchoolSubSect(EvalSchool* record, EvalSubSectSum* cell);
void AppendEvalClassSubSect(EvalClass* record, EvalSubSectSum* cell);
void ClearInstanceStatistics(ExamInstance* instance);

// The sitting a read sheet goes to: `selected` when it is one of the exam's,
// else the exam's first; an exam without any gets a new one, made at `now`.
ExamInstance* SittingForRead(Exam* exam, ExamInstance* selected, std::uint32_t now, std::u16string_view timeText);

// Finders: first match from the head, null when none.
ExamInstance* FindExamInstance(const Exam* exam, int instanceId);
SsnInfo* FindSession(const Exam* exam, int group);
Scan* FindScan(const ExamInstance* instance, int studentId);
Eval* FindEval(const ExamInstance* instance, int studentId);
EvalGeneral* FindEvalGeneral(const ExamInstance* instance, int groupKey, int sectionId);
EvalSchool* FindEvalSchool(const ExamInstance* instance, int schoolId, int sectionId);
EvalClass* FindEvalClass(const ExamInstance* instance, int classId, int sectionId);
EvalSect* FindEvalSectFrom(EvalSect* start, int sectionId);
// The sheet's first record of the section, or null.
const EvalSect* FirstEvalSect(const Eval* eval, int sectionId);
EvalTopic* FindEvalSectTopic(const EvalSect* record, int id);
EvalTopic* FindEvalGeneralTopic(const EvalGeneral* record, int id);
EvalTopic* FindEvalSchoolTopic(const EvalSchool* record, int id);
EvalTopic* FindEvalClassTopic(const EvalClass* record, int id);
EvalSubSect* FindEvalSectSubSect(const EvalSect* record, int id);
EvalSubSectSum* FindEvalGeneralSubSect(const EvalGeneral* record, int id);
EvalSubSectSum* FindEvalSchoolSubSect(const EvalSchool* record, int id);
EvalSubSectSum* FindEvalClassSubSect(const EvalClass* record, int id);

// Topic nodes and tree maps.
void AppendTopicChild(Topic* parent, Topic* node);
void InsertTopicChildSorted(Topic* parent, Topic* node);
void InsertExamTreeMapRootSorted(ExamTreeMap* map, Topic* node);

} // namespace zembrik
