#pragma once
// The blank rows of a sheet import: skipped, and named once a row with data
// follows them (blank rows after the last one only end the table).

#include <utility>
#include <vector>

namespace zembrik {

template <class Skipped>
class BlankRows {
public:
    explicit BlankRows(std::vector<Skipped>& skipped) : skipped_(skipped) {}
    void blank(Skipped row) { pending_.push_back(std::move(row)); }
    void data()
    {
        skipped_.insert(skipped_.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }

private:
    std::vector<Skipped>& skipped_;
    std::vector<Skipped> pending_;
};

} // namespace zembrik
