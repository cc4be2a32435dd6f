#pragma once
// The running numbers in the names of a page's averages rows ("Serial_<n>")
// and of the YGS list's student rows ("SerialSt_<n>"). Each page build
// counts its own from 0: no two frames of a page share a name, and a page's
// names do not hang on the pages built before it.

#include <string>

namespace zembrik {

class PageSerials {
public:
    // The name of the page's next averages row.
    std::string averagesRow() { return "Serial_" + std::to_string(averages_++); }
    // The name of the page's next student row of the YGS list.
    std::string studentRow() { return "SerialSt_" + std::to_string(students_++); }

private:
    int averages_ = 0;
    int students_ = 0;
};

} // namespace zembrik
