#include "report_model/build_steps.h"

#include <utility>

namespace zembrik {

namespace {
thread_local BuildSteps* tSteps = nullptr;
} // namespace

BuildSteps::BuildSteps(std::function<void()> step) : step_(std::move(step)), outer_(tSteps) { tSteps = this; }

BuildSteps::~BuildSteps() { tSteps = outer_; }

void BuildStep()
{
    BuildSteps* steps = tSteps;
    if (steps == nullptr || !steps->step_) return;
    try {
        steps->step_();
    } catch (...) {
        steps->ended_ = true;
        throw;
    }
}

} // namespace zembrik
