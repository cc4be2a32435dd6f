/*
 * Builds one display line by looking up each question's section and its number there, then joining
 * the shown booklet's part and booklet A's part. Both lists are read at the same index but checked
 * separately, so an index past the end of both gives an empty text.
 */
#include "editors/question_line.h"

#include "model/exam_lookups.h"
#include "model/store_status.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"

namespace zembrik {

namespace {

constexpr UiTextRef kQuestionLineText{"NoForm", "MiscItems", 20};
constexpr UiTextRef kBookletAQuestionText{"NoForm", "MiscItems", 21};

QString QuestionPlaceText(const Exam* exam, int n)
{
    QuestionPlace place;
    SectionOfQuestion(exam, n, place);
    return QString::number(n) + " ( " + toQString(place.sectionName) + " " + QString::number(place.number) + " )";
}

} // namespace

QString EditorQuestionLine(const Exam* exam, const std::vector<int>& shown, const std::vector<int>& ofA, std::size_t i)
{
    QString text;
    if (i < shown.size()) text = toQString(GetText(kQuestionLineText)) + QuestionPlaceText(exam, shown[i]);
    if (i < ofA.size()) text += toQString(GetText(kBookletAQuestionText)) + QuestionPlaceText(exam, ofA[i]) + "]";
    return text;
}

} // namespace zembrik
