#pragma once
// What a model's downloaded change lists let the drawing of a student's
// sheet do: hide an element or give it its own font size and colour (the
// label gate), and keep single bubbles from being filled (the bubble gate).
// The forms tab's models have no change lists and draw without gates.

#include "sheets/sheet_canvas.h"

#include <optional>

namespace zembrik {

struct ListRegistry;

// The elements a label names.
enum SheetLabelId : int {
    kSheetLabelSchool = 0,
    kSheetLabelClass = 1,
    kSheetLabelStudent = 2,
    kSheetLabelExamTitle = 3,
    kSheetLabelSections = 4,
};

struct SheetLabelStyle {
    int sizePt = 0;
    SheetColor color;
    friend bool operator==(const SheetLabelStyle&, const SheetLabelStyle&) = default;
};

class SheetDrawGates {
public:
    virtual ~SheetDrawGates() = default;
    virtual bool ElementShown(int labelId) const = 0;
    // The element's own size and colour, when it has them.
    virtual std::optional<SheetLabelStyle> ElementStyle(int labelId) const = 0;
    // False when the bubble at the layout's grid cell stays empty.
    virtual bool BubbleFilled(int gridX, int gridY) const = 0;
};

// The gates of a my-forms model, from the registry's change lists under
// the model's mask number.
class ChangeListGates final : public SheetDrawGates {
public:
    ChangeListGates(const ListRegistry& lists, int maskNumber) : lists_(lists), mask_(maskNumber) {}
    bool ElementShown(int labelId) const override;
    std::optional<SheetLabelStyle> ElementStyle(int labelId) const override;
    bool BubbleFilled(int gridX, int gridY) const override;

private:
    const ListRegistry& lists_;
    int mask_;
};

// A platform colour value (red in the low byte); system colours and "none"
// (negative) read as black.
SheetColor SheetColorOf(int platformColor);

} // namespace zembrik
