#pragma once
// The batch command line: -u user, -p password, -d folder. Three or more
// arguments after the program path mean batch mode.

#include <string>
#include <vector>

namespace zembrik {

struct BatchArgs {
    std::u16string user;
    std::u16string password;
    std::u16string folder;
    // Index of the password's value in the argument list, or -1.
    int passwordIndex = -1;
};

// argc - 1 >= 3.
bool IsBatchCommandLine(int argc);

// Scans every argument from the program path on; a switch's value is the
// next argument, a later switch wins, a switch given last has no value.
BatchArgs ReadBatchSwitches(const std::vector<std::string>& args);

enum class BatchArgsCheck { Ok, Missing, TooLong };
// Each value present; user and password at most 39 characters (the login
// boxes' size), the folder at most 499.
BatchArgsCheck CheckBatchArgs(const BatchArgs& args);

// Overwrites an argument in place, so the password does not stay readable
// in the process's argument list.
void BlankArgument(char* arg);

} // namespace zembrik
