/*
 * Asks what to do with unstored changes when an editor closes, turns the answer into permission to
 * close, and builds the text by which an exam's definition is compared.
 */
#include "editors/editor_close_question.h"

#include "editors/exam_save_rules.h"
#include "model/message_texts.h"
#include "model/own_exam_upload.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"

namespace zembrik {

CloseChoice AskBeforeClosing(QWidget* editor)
{
    switch (AppDialogs().askYesNoCancel(editor, toQString(GetText(kUnstoredChangesQuestionText)),
                                        toQString(GetText(kQuestionCaptionText)))) {
    case DialogAnswer::Yes:
        return CloseChoice::Store;
    case DialogAnswer::No:
        return CloseChoice::Discard;
    // Cancel falls to the return below, so the editor stays open unless the answer is a clear yes
    // or no.
    case DialogAnswer::Cancel:
        break;
    }
    return CloseChoice::Stay;
}

bool MayClose(QWidget* editor, bool changed, const std::function<bool()>& store)
{
    if (!changed) return true;
    switch (AskBeforeClosing(editor)) {
    case CloseChoice::Store:
        // The store runs only on this answer, and its result decides: a refused store leaves the
        // editor open with its changes.
        return store();
    case CloseChoice::Discard:
        return true;
    case CloseChoice::Stay:
        break;
    }
    return false;
}

std::string ExamDefinitionText(const Exam& exam)
{
    // The upload text holds the whole definition, and nothing of the sheets without an instance.
    return BuildMyExamChunk(exam, false, 1, 1, 1, nullptr, {});
}

} // namespace zembrik
