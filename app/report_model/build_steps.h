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

class BuildSteps;

// A walk over a page's pupils, classes or schools whose steps the dialog
// counts ("3,200 of 10,000"): Step() at the head of each. Only the
// outermost walk counts; a walk inside it steps as BuildStep does.
class BuildCount {
public:
    explicit BuildCount(int total);
    ~BuildCount();
    BuildCount(const BuildCount&) = delete;
    BuildCount& operator=(const BuildCount&) = delete;

    void Step();

private:
    BuildSteps* counting_ = nullptr;
};

// Routes this thread's steps to `step` while it lives; a counted walk's
// steps go to `counted`, after `total` was told its size (and 0 at its end).
class BuildSteps {
public:
    explicit BuildSteps(std::function<void()> step, std::function<void()> counted = {},
                        std::function<void(int)> total = {});
    ~BuildSteps();
    BuildSteps(const BuildSteps&) = delete;
    BuildSteps& operator=(const BuildSteps&) = delete;

    // Whether a step threw: the build was ended there.
    bool ended() const { return ended_; }

private:
    friend void BuildStep();
    friend class BuildCount;
    void run(const std::function<void()>& step);

    std::function<void()> step_, counted_;
    std::function<void(int)> total_;
    BuildSteps* outer_;
    bool counting_ = false;
    bool ended_ = false;
};

} // namespace zembrik
