#pragma once
// Catches what the code under test writes to std::cerr, for one scope.

#include <iostream>
#include <sstream>
#include <string>

namespace zembrik::test {

class QuietStderr {
public:
    QuietStderr() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    ~QuietStderr() { std::cerr.rdbuf(old_); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    std::string text() const { return buffer_.str(); }

private:
    std::stringstream buffer_;
    std::streambuf* old_;
};

} // namespace zembrik::test
