#pragma once
// Whether the program runs with the machine's administrator rights.

namespace zembrik {

// On this platform: the effective user is root or in the sudo or wheel group.
bool IsUserAdmin();

} // namespace zembrik
