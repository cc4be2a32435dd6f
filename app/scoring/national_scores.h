#pragma once
// Composite scores of one sheet in the national formats, from the nets and
// question counts of the exam's tests in section order. -1: the sheet does
// not qualify; 0: a coefficient row is missing or the scale has no spread.
// Entries beyond the given arrays count as 0.

#include "scoring/coefficient_tables.h"

#include <span>

namespace zembrik {

struct Exam;

// A TYT sheet gets a score only when its tests 1 and 3 both reach a net of
// 0.5; the combined TYT+AYT scores ask the same of their first stage.
bool TytQualifies(double net1, double net3);

// National question count and floor net of an SBS course (1..6) for a grade;
// false for a course outside 1..6.
bool SbsNationalFigures(int grade, int course, int& questions, double& floorNet);

// Tests of an LYS exam (1..5): 1, 3, 2, 3, 1.
int LysTestCount(int lysExam);

double ComputeSbsScore(const CoefficientTables& t, const Exam* exam, std::span<const double> nets,
                       std::span<const int> counts, int grade);
double ComputeSbs700WeightedScore(const CoefficientTables& t, const Exam* exam, std::span<const double> nets,
                                  std::span<const int> counts, int grade);
double ComputeYgsScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                       int scoreType);
double ComputeTytScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                       int scoreType);
double ComputeAytScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                       int scoreType);
double ComputeAytLanguageScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                               int scoreType);
double ComputeLysScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                       int lysExam);

} // namespace zembrik
