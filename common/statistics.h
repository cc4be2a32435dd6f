#pragma once
// Summaries of an array of values, shared by the engine and the program.

namespace zembrik {

// Population mean and standard deviation of values[0..n-1]; false, with
// both 0, when n <= 0.
bool MeanAndStdDev(const double* values, int n, double& mean, double& deviation);
bool MeanAndStdDev(const unsigned char* values, int n, double& mean, double& deviation);
// (v - mean)^2 for every byte value v, so a deviation over bytes adds
// looked-up squares.
void ByteSquaresAbout(double mean, double (&squares)[256]);

// The smallest and the largest of values[0..n-1]; false, outputs untouched,
// when n <= 0.
bool MinAndMax(const double* values, int n, double& minimum, double& maximum);

} // namespace zembrik
