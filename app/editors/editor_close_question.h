#pragma once
// The question an editor asks when it would close over changes not stored:
// store them, drop them, or stay open. Asked through the program's Dialogs,
// so that tests answer it.

#include "model/exam_records.h"
#include "model/store_status.h"

#include <functional>
#include <string>

class QWidget;

namespace zembrik {

enum class CloseChoice { Store, Discard, Stay };

CloseChoice AskBeforeClosing(QWidget* editor);

// Whether an editor may close: at once without changes; with changes as the
// user answers, `store` storing them (false when the store is refused, which
// keeps the editor open).
bool MayClose(QWidget* editor, bool changed, const std::function<bool()>& store);

// What an editor compares before and after editing: every field of the
// exam's definition (not its read sheets).
std::string ExamDefinitionText(const Exam& exam);

// Asked by an editor closing over changes: store, drop or stay.
inline constexpr UiTextRef kUnstoredChangesQuestionText{"NoForm", "EditorCloseTexts", 0};

} // namespace zembrik
