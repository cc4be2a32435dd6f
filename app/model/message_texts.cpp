/*
 * Joins a text, a file path and a closing text with single spaces; both texts are looked up at
 * each call, so none is kept here.
 */
#include "model/message_texts.h"

#include "model/ui_text_tables.h"

namespace zembrik {

std::u16string FileQuestion(const UiTextRef& text, std::u16string_view path, const UiTextRef& closing)
{
    std::u16string question = GetText(text);
    question += u' ';
    question += path;
    question += u' ';
    question += GetText(closing);
    return question;
}

std::u16string ReplaceRecordsQuestion(std::u16string_view path)
{
    return FileQuestion(kReplaceRecordsQuestionText, path, kGoOnQuestionText);
}

} // namespace zembrik
