/*
 * Answers the administrator question from the process's effective user id first, then by comparing
 * its group ids with those of two named groups.
 */
#include "model/user_admin.h"

#include <grp.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace zembrik {

bool IsUserAdmin()
{
    if (geteuid() == 0) return true;
    const int n = getgroups(0, nullptr);
    if (n < 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n) + 1);
    const int count = getgroups(n, groups.data());
    if (count < 0) return false;
    groups.resize(static_cast<std::size_t>(count));
    // getgroups may leave out the effective group, so it is added by hand.
    groups.push_back(getegid());
    for (const char* name : {"sudo", "wheel"}) {
        if (const group* g = getgrnam(name)) {
            for (gid_t id : groups)
                if (id == g->gr_gid) return true;
        }
    }
    return false;
}

} // namespace zembrik
