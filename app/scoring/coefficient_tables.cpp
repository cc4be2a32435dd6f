/*
 * Owns and searches the national coefficient rows. The eight lists differ only in row type and
 * keys, so the public functions are thin wrappers around FreeRows, LinkAtTail and FindRow. Lookups
 * scan from the head and return pointers into the list, which stay valid only until that table is
 * freed or loaded again.
 */
#include "scoring/coefficient_tables.h"

namespace zembrik {

namespace {

// Appended rows must therefore be made with plain new.
template <class T>
void DeleteRow(T* row)
{
    delete row;
}

template <class T>
void FreeRows(RecordList<T>& list)
{
    FreeAll(list, DeleteRow<T>);
}

// Linear scan with the key test passed in as a callable. When several rows have the same keys, the
// one appended first wins.
template <class T, class Key>
const T* FindRow(const RecordList<T>& list, Key key)
{
    for (const T* r = list.head; r != nullptr; r = r->next)
        if (key(*r)) return r;
    return nullptr;
}

} // namespace

// The lists hold raw row pointers and are released here, which is why the struct forbids copying:
// two owners would delete the same rows.
CoefficientTables::~CoefficientTables()
{
    FreeRows(SbsCoefficients);
    FreeRows(SbsMaxima);
    FreeRows(Sbs700Coefficients);
    FreeRows(Sbs700Maxima);
    FreeRows(YgsCoefficients);
    FreeRows(TytCoefficients);
    FreeRows(AytCoefficients);
    FreeRows(LysCoefficients);
}

// Built at the first call and then shared by the whole process; the reference is writable, so a
// change is seen by every caller.
CoefficientTables& NationalCoefficients()
{
    static CoefficientTables tables;
    return tables;
}

void FreeSbsCoefficients(CoefficientTables& t) { FreeRows(t.SbsCoefficients); }
void FreeSbsMaxima(CoefficientTables& t) { FreeRows(t.SbsMaxima); }
void FreeSbs700Coefficients(CoefficientTables& t) { FreeRows(t.Sbs700Coefficients); }
void FreeSbs700Maxima(CoefficientTables& t) { FreeRows(t.Sbs700Maxima); }
void FreeYgsCoefficients(CoefficientTables& t) { FreeRows(t.YgsCoefficients); }
void FreeTytCoefficients(CoefficientTables& t) { FreeRows(t.TytCoefficients); }
void FreeAytCoefficients(CoefficientTables& t) { FreeRows(t.AytCoefficients); }
void FreeLysCoefficients(CoefficientTables& t) { FreeRows(t.LysCoefficients); }

// Ownership passes with the call: the row must not sit in another table or be deleted by the
// caller.
void AppendSbsCoefficient(CoefficientTables& t, SbsCoefficientRow* row) { LinkAtTail(t.SbsCoefficients, row); }
void AppendSbsMaxima(CoefficientTables& t, SbsMaximaRow* row) { LinkAtTail(t.SbsMaxima, row); }
void AppendSbs700Coefficient(CoefficientTables& t, SbsCoefficientRow* row) { LinkAtTail(t.Sbs700Coefficients, row); }
void AppendSbs700Maxima(CoefficientTables& t, SbsMaximaRow* row) { LinkAtTail(t.Sbs700Maxima, row); }
void AppendYgsCoefficient(CoefficientTables& t, YgsCoefficientRow* row) { LinkAtTail(t.YgsCoefficients, row); }
void AppendTytCoefficient(CoefficientTables& t, TytCoefficientRow* row) { LinkAtTail(t.TytCoefficients, row); }
void AppendAytCoefficient(CoefficientTables& t, AytCoefficientRow* row) { LinkAtTail(t.AytCoefficients, row); }
void AppendLysCoefficient(CoefficientTables& t, LysCoefficientRow* row) { LinkAtTail(t.LysCoefficients, row); }

const SbsCoefficientRow* FindSbsCoefficient(const CoefficientTables& t, int grade, int course)
{
    return FindRow(t.SbsCoefficients,
                   [&](const SbsCoefficientRow& r) { return r.GRADE_ID == grade && r.CRS_ID == course; });
}

const SbsCoefficientRow* FindSbs700Coefficient(const CoefficientTables& t, int grade, int course)
{
    return FindRow(t.Sbs700Coefficients,
                   [&](const SbsCoefficientRow& r) { return r.GRADE_ID == grade && r.CRS_ID == course; });
}

const YgsCoefficientRow* FindYgsCoefficient(const CoefficientTables& t, int scoreType, int test)
{
    return FindRow(t.YgsCoefficients,
                   [&](const YgsCoefficientRow& r) { return r.YGS_ID == scoreType && r.CRS_ID == test; });
}

const TytCoefficientRow* FindTytCoefficient(const CoefficientTables& t, int scoreType, int test)
{
    return FindRow(t.TytCoefficients,
                   [&](const TytCoefficientRow& r) { return r.TYT_ID == scoreType && r.CRS_ID == test; });
}

// With sub-test 0 the first row in table order with these two keys is returned, whatever its
// SCRS_ID, so row order decides which one a whole-test lookup gets.
const AytCoefficientRow* FindAytCoefficient(const CoefficientTables& t, int scoreType, int test, int subTest)
{
    return FindRow(t.AytCoefficients, [&](const AytCoefficientRow& r) {
        return r.AYT_ID == scoreType && r.CRS_ID == test && (subTest == 0 || r.SCRS_ID == subTest);
    });
}

const LysCoefficientRow* FindLysCoefficient(const CoefficientTables& t, int lysExam, int test)
{
    return FindRow(t.LysCoefficients,
                   [&](const LysCoefficientRow& r) { return r.LYS_ID == lysExam && r.CRS_ID == test; });
}

// The exam and the flag are not used.
int CourseOfSection(const Exam*, int sectionNumber, int) { return sectionNumber; }

} // namespace zembrik
