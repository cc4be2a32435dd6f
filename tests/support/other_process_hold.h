#pragma once
// Another program holding something meanwhile: `take` runs in a child
// process, which then keeps what it took until release() (or the end of
// this object) ends it.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zembrik::test {

class OtherProcessHold {
public:
    explicit OtherProcessHold(const std::function<bool()>& take)
    {
        int ready[2], done[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(done) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            const char taken = take() ? 'y' : 'n';
            (void)!::write(ready[1], &taken, 1);
            char end = 0;
            (void)!::read(done[0], &end, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        release_ = done[1];
        char taken = 0;
        held_ = child_ > 0 && ::read(ready[0], &taken, 1) == 1 && taken == 'y';
        ::close(ready[0]);
    }
    ~OtherProcessHold() { release(); }
    OtherProcessHold(const OtherProcessHold&) = delete;
    OtherProcessHold& operator=(const OtherProcessHold&) = delete;

    // Whether the child took what it was to take.
    bool held() const { return held_; }
    void release()
    {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool held_ = false;
};

} // namespace zembrik::test
