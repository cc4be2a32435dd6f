#pragma once
// Puts the texts of the language file on the controls: each table of a form
// goes to the child whose objectName is the table's object name, by the
// table's Type (a class name of the original forms) on its nearest Qt
// class. A control of another class, or none, is left alone. UI thread only.

#include "model/ui_text_tables.h"

#include <QString>

#include <array>
#include <string_view>

class QObject;
class QWidget;

namespace zembrik {

struct TextApplyContext {
    // The logged-in user's type: a two-entry static text shows entry 0 to
    // type 8 and entry 1 to everybody else.
    int userType = 0;
};

// Entry n of the table itself (a later table of the same form and object is
// applied with its own texts), or the empty text.
QString TableText(const TextTable& table, int number);

void ApplyTextTableToControl(const TextTable& table, QObject* component, const TextApplyContext& context);

// The language hook of a form or frame: every table of `formName`, in list
// order, applied to the child of that name; the form's title is set to the
// tables' caption when `setCaption`.
void ApplyFormTexts(const TextTableSet& set, QWidget* form, std::string_view formName, const TextApplyContext& context,
                    bool setCaption = true);

// The forms that exist from the start; their texts are applied together
// after each load of a language file.
class StartupForms {
public:
    static constexpr std::array<std::string_view, 6> kNames{"SplashScreenForm", "mainWin",    "CountersForm",
                                                            "StudentViewForm",  "PDFOptForm", "AboutForm"};

    // `name` is one of kNames; other names are ignored.
    void setForm(std::string_view name, QWidget* form);

    // A table of one of the six forms sets that form's title and applies to
    // its child (none when absent); tables of other forms are left to them.
    void ApplyTextTable(const TextTable& table, const TextApplyContext& context) const;
    void ApplyAllTextTables(const TextTableSet& set, const TextApplyContext& context) const;

private:
    std::array<QWidget*, kNames.size()> forms_{};
};

} // namespace zembrik
