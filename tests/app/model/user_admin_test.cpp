/*
 * Checks that IsUserAdmin returns true for effective user 0, and skips otherwise.
 */
#include "model/user_admin.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace zembrik;

namespace {

TEST(UserAdmin, AdminMatchesTheEffectiveUser)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to know the expected answer";
    EXPECT_TRUE(IsUserAdmin());
}

} // namespace
