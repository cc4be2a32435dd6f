/*
 * Keeps a thread-local pointer to the innermost live BuildSteps, through which BuildStep and
 * BuildCount reach its callbacks. The scopes form a stack through outer_, so they must be
 * destroyed in reverse order, on the thread that made them.
 */
#include "report_model/build_steps.h"

#include <utility>

namespace zembrik {

namespace {
thread_local BuildSteps* tSteps = nullptr;
} // namespace

BuildSteps::BuildSteps(std::function<void()> step, std::function<void()> counted, std::function<void(int)> total)
    : step_(std::move(step)), counted_(std::move(counted)), total_(std::move(total)), outer_(tSteps)
{
    tSteps = this;
}

BuildSteps::~BuildSteps() { tSteps = outer_; }

void BuildSteps::run(const std::function<void()>& step)
{
    if (!step) return;
    try {
        step();
    } catch (...) {
        // Only records that the step threw; the exception still goes on to the caller.
        ended_ = true;
        throw;
    }
}

void BuildStep()
{
    if (BuildSteps* steps = tSteps) steps->run(steps->step_);
}

BuildCount::BuildCount(int total)
{
    BuildSteps* steps = tSteps;
    if (steps == nullptr || steps->counting_) return;
    steps->counting_ = true;
    counting_ = steps;
    if (steps->total_) steps->total_(total);
}

BuildCount::~BuildCount()
{
    if (counting_ == nullptr) return;
    counting_->counting_ = false;
    if (counting_->total_) counting_->total_(0);
}

void BuildCount::Step()
{
    if (counting_ == nullptr) {
        BuildStep();
        return;
    }
    counting_->run(counting_->counted_ ? counting_->counted_ : counting_->step_);
}

} // namespace zembrik
