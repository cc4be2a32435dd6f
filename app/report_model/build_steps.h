#pragma once
// A page build tells its progress here, between its pieces: each frame it
// makes is a step (FrameModel's constructor), and a long stretch that makes
// none (an evaluation, a walk over every pupil) calls BuildStep itself. The
// window's dispatch lets its progress dialog paint at a step, and a Cancel
// ends the build by throwing from one; the step throws again at every later
// step, so a piece that catches what it throws cannot go on past it.
// Without a scope, as in tests, tools and exports, a step does nothing.

#include <functional>

namespace zembrik {

void BuildStep();

// Routes this thread's steps to `step` while it lives.
class BuildSteps {
public:
    explicit BuildSteps(std::function<void()> step);
    ~BuildSteps();
    BuildSteps(const BuildSteps&) = delete;
    BuildSteps& operator=(const BuildSteps&) = delete;

    // Whether a step threw: the build was ended there.
    bool ended() const { return ended_; }

private:
    friend void BuildStep();
    std::function<void()> step_;
    BuildSteps* outer_;
    bool ended_ = false;
};

} // namespace zembrik
