/*
 * Picks the batch values out of the argument list and judges them in a separate step, so that
 * RunBatch can blank the password argument before it reports a mismatch.
 */
#include "shell/batch_args.h"

#include "shell/login_core.h"

#include "model/utf.h"

#include <cstring>

namespace zembrik {

bool IsBatchCommandLine(int argc) { return argc - 1 >= 3; }

BatchArgs ReadBatchSwitches(const std::vector<std::string>& args)
{
    BatchArgs out;
    int user = -1, password = -1, folder = -1;
    // Stopping one short leaves out the last argument, which has no value after it. A value is
    // itself tested as a switch: "-u -p x" gives the user "-p" and the password "x".
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const int value = static_cast<int>(i + 1);
        if (args[i] == "-u")
            user = value;
        else if (args[i] == "-p")
            password = value;
        else if (args[i] == "-d")
            folder = value;
    }
    if (user >= 0) out.user = Utf8ToUtf16(args[static_cast<std::size_t>(user)]);
    if (password >= 0) out.password = Utf8ToUtf16(args[static_cast<std::size_t>(password)]);
    if (folder >= 0) out.folder = Utf8ToUtf16(args[static_cast<std::size_t>(folder)]);
    out.passwordIndex = password;
    return out;
}

BatchArgsCheck CheckBatchArgs(const BatchArgs& args)
{
    if (args.user.empty() || args.password.empty() || args.folder.empty()) return BatchArgsCheck::Missing;
    if (args.user.size() > kMaxLoginText || args.password.size() > kMaxLoginText || args.folder.size() > 499)
        return BatchArgsCheck::TooLong;
    return BatchArgsCheck::Ok;
}

void BlankArgument(char* arg)
{
    if (arg == nullptr) return;
    // Volatile keeps the compiler from dropping stores that nothing reads afterwards.
    volatile char* p = arg;
    while (*p != '\0') *p++ = 'x';
}

} // namespace zembrik
