#pragma once
// A window with one control of each kind the language files reach, named as
// the text_demo fixtures name them.

#include <QMainWindow>

namespace zembrik::test {

class TextDemoWindow : public QMainWindow {
public:
    TextDemoWindow();
};

} // namespace zembrik::test
