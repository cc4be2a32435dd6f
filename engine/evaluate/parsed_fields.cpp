/*
 * Splits a sheet's code string and its other read fields into ids, numbers and text. The 19
 * characters are six for the school, six for the instance, two shared by mask and template, four
 * for the student number and one for the session. A code of any other length gives -1 for all of
 * them.
 */
#include "evaluate/evaluate_scanner_track.h"

#include <algorithm>
#include <cctype>

namespace zembrik::engine {

namespace {

constexpr size_t kCodeLength = 19;
constexpr int kFirstTemplateId = 50;
constexpr size_t kAnswersLimit = 4095;

int codeStringField(const std::string& code, int first, int count)
{
    return code.size() == kCodeLength ? codeField(code, first, count) : -1;
}

} // namespace

int EvaluateScannerTrack::parsedSchoolId() const
{
    // A school digit left unread must not leave the digits before it as another school's id.
    if (codeString.size() != kCodeLength ||
        !std::all_of(codeString.begin(), codeString.begin() + 6, [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return codeStringField(codeString, 0, 6);
}
int EvaluateScannerTrack::parsedInstanceId() const { return codeStringField(codeString, 6, 6); }
int EvaluateScannerTrack::parsedMaskId() const
{
    // Mask and template read the same two digits: 07 is mask 7 and no template, 63 is template 63
    // and no mask. A failed read stays -1 in both.
    const int id = codeStringField(codeString, 12, 2);
    return id < kFirstTemplateId ? id : -1;
}
int EvaluateScannerTrack::parsedTemplateId() const
{
    const int id = codeStringField(codeString, 12, 2);
    return id >= kFirstTemplateId ? id : -1;
}
int EvaluateScannerTrack::parsedStudentNumber() const { return codeStringField(codeString, 14, 4); }
int EvaluateScannerTrack::parsedSession() const { return codeStringField(codeString, 18, 1); }

char EvaluateScannerTrack::parsedSet() const
{
    // An empty field gives a null character, which keeps it distinct from the space returned for
    // b.
    if (setField.empty()) return '\0';
    return setField[0] == 'b' ? ' ' : setField[0];
}

std::string EvaluateScannerTrack::parsedNameLast() const { return nameField; }

std::string EvaluateScannerTrack::parsedAnswersString() const
{
    // Cut to the limit first; replacing underscores with spaces keeps the length.
    std::string out = answersField.substr(0, kAnswersLimit);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

std::string EvaluateScannerTrack::parsedExamCode() const
{
    // A single character that is not a digit discards the whole exam code.
    const bool digits =
        std::all_of(examCodeField.begin(), examCodeField.end(), [](char c) { return c >= '0' && c <= '9'; });
    return digits ? examCodeField : std::string();
}

} // namespace zembrik::engine
