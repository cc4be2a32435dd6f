#pragma once
// One QApplication for the length of a test (tests run one at a time).

#include <QApplication>

namespace zembrik::test {

class QtApp {
public:
    QtApp() : app_(argc_, argv_) {}

private:
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[2] = {name_, nullptr};
    QApplication app_;
};

} // namespace zembrik::test
