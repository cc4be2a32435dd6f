#pragma once
// The national coefficient tables: accepted national means and deviations
// of the nets and the weights of each test, per score type. Rows are plain
// records in the order of their file; a lookup returns the first match.

#include "model/record_list.h"

#include <string>

namespace zembrik {

struct Exam;

struct SbsCoefficientRow {
    int INSTANCE_ID = 0;
    int GRADE_ID = 0;
    int CRS_ID = 0;
    int CRS_WEIGHT = 0;
    double ACCEPTED_MEAN = 0.0;
    double ACCEPTED_STD = 0.0;
    SbsCoefficientRow* next = nullptr;
    SbsCoefficientRow* prev = nullptr;
};

struct SbsMaximaRow {
    int INSTANCE_ID = 0;
    int GRADE_ID = 0;
    double MAX_ASP = 0.0;
    double MIN_ASP = 0.0;
    double MAX_DIPL_SCORE = 0.0;
    double MIN_DIPL_SCORE = 0.0;
    double MAX_PUAN = 0.0;
    double MIN_PUAN = 0.0;
    SbsMaximaRow* next = nullptr;
    SbsMaximaRow* prev = nullptr;
};

struct YgsCoefficientRow {
    int INSTANCE_ID = 0;
    int YGS_ID = 0;
    int CRS_ID = 0;
    int CRS_WEIGHT = 0;
    double ACCEPTED_MEAN = 0.0;
    double ACCEPTED_STD = 0.0;
    // Weights (percent) of the test in the combined YGS+LYS score types.
    int MF_1_WGT = 0;
    int MF_2_WGT = 0;
    int MF_3_WGT = 0;
    int MF_4_WGT = 0;
    int TM_1_WGT = 0;
    int TM_2_WGT = 0;
    int TM_3_WGT = 0;
    int TS_1_WGT = 0;
    int TS_2_WGT = 0;
    int DIL_1_WGT = 0;
    int DIL_2_WGT = 0;
    int DIL_3_WGT = 0;
    YgsCoefficientRow* next = nullptr;
    YgsCoefficientRow* prev = nullptr;
};

struct TytCoefficientRow {
    int INSTANCE_ID = 0;
    int TYT_ID = 0;
    int CRS_ID = 0;
    int CRS_WEIGHT = 0;
    double ACCEPTED_MEAN = 0.0;
    double ACCEPTED_STD = 0.0;
    int SAY_WGT = 0;
    int SOZ_WGT = 0;
    int EA_WGT = 0;
    int DIL_WGT = 0;
    TytCoefficientRow* next = nullptr;
    TytCoefficientRow* prev = nullptr;
};

struct AytCoefficientRow {
    int INSTANCE_ID = 0;
    int AYT_ID = 0;
    int CRS_ID = 0;
    int SCRS_ID = 0;
    int NR_QS = 0;
    int CRS_WEIGHT = 0;
    double ACCEPTED_MEAN = 0.0;
    double ACCEPTED_STD = 0.0;
    // A sub-test's share of its test's weights need not be whole.
    double SAY_WGT = 0.0;
    double SOZ_WGT = 0.0;
    double EA_WGT = 0.0;
    double DIL_WGT = 0.0;
    AytCoefficientRow* next = nullptr;
    AytCoefficientRow* prev = nullptr;
};

struct LysCoefficientRow {
    int INSTANCE_ID = 0;
    int LYS_ID = 0;
    int CRS_ID = 0;
    int NR_QS = 0;
    int CRS_WEIGHT = 0;
    double ACCEPTED_MEAN = 0.0;
    double ACCEPTED_STD = 0.0;
    // Weights (percent) of the test in the combined YGS+LYS score types.
    int MF_1_WGT = 0;
    int MF_2_WGT = 0;
    int MF_3_WGT = 0;
    int MF_4_WGT = 0;
    int TM_1_WGT = 0;
    int TM_2_WGT = 0;
    int TM_3_WGT = 0;
    int TS_1_WGT = 0;
    int TS_2_WGT = 0;
    int DIL_1_WGT = 0;
    int DIL_2_WGT = 0;
    int DIL_3_WGT = 0;
    LysCoefficientRow* next = nullptr;
    LysCoefficientRow* prev = nullptr;
};

// The eight tables. The program keeps one for the process
// (NationalCoefficients); tests and tools make their own.
struct CoefficientTables {
    RecordList<SbsCoefficientRow> SbsCoefficients;
    RecordList<SbsMaximaRow> SbsMaxima;
    RecordList<SbsCoefficientRow> Sbs700Coefficients;
    RecordList<SbsMaximaRow> Sbs700Maxima;
    RecordList<YgsCoefficientRow> YgsCoefficients;
    RecordList<TytCoefficientRow> TytCoefficients;
    RecordList<AytCoefficientRow> AytCoefficients;
    RecordList<LysCoefficientRow> LysCoefficients;

    CoefficientTables() = default;
    CoefficientTables(const CoefficientTables&) = delete;
    CoefficientTables& operator=(const CoefficientTables&) = delete;
    ~CoefficientTables();
};

CoefficientTables& NationalCoefficients();

void FreeSbsCoefficients(CoefficientTables& t);
void FreeSbsMaxima(CoefficientTables& t);
void FreeSbs700Coefficients(CoefficientTables& t);
void FreeSbs700Maxima(CoefficientTables& t);
void FreeYgsCoefficients(CoefficientTables& t);
void FreeTytCoefficients(CoefficientTables& t);
void FreeAytCoefficients(CoefficientTables& t);
void FreeLysCoefficients(CoefficientTables& t);

// The table owns an appended row.
void AppendSbsCoefficient(CoefficientTables& t, SbsCoefficientRow* row);
void AppendSbsMaxima(CoefficientTables& t, SbsMaximaRow* row);
void AppendSbs700Coefficient(CoefficientTables& t, SbsCoefficientRow* row);
void AppendSbs700Maxima(CoefficientTables& t, SbsMaximaRow* row);
void AppendYgsCoefficient(CoefficientTables& t, YgsCoefficientRow* row);
void AppendTytCoefficient(CoefficientTables& t, TytCoefficientRow* row);
void AppendAytCoefficient(CoefficientTables& t, AytCoefficientRow* row);
void AppendLysCoefficient(CoefficientTables& t, LysCoefficientRow* row);

// First row of the keys, null when none. A sub-test of 0 matches any.
const SbsCoefficientRow* FindSbsCoefficient(const CoefficientTables& t, int grade, int course);
const SbsCoefficientRow* FindSbs700Coefficient(const CoefficientTables& t, int grade, int course);
const YgsCoefficientRow* FindYgsCoefficient(const CoefficientTables& t, int scoreType, int test);
const TytCoefficientRow* FindTytCoefficient(const CoefficientTables& t, int scoreType, int test);
const AytCoefficientRow* FindAytCoefficient(const CoefficientTables& t, int scoreType, int test, int subTest);
const LysCoefficientRow* FindLysCoefficient(const CoefficientTables& t, int lysExam, int test);

// The course number (CRS_ID) of a section: the section number itself.
int CourseOfSection(const Exam* exam, int sectionNumber, int ownExamFlag);

} // namespace zembrik
