#pragma once
// The console driver's command line: its options, the matcher that takes
// any beginning of an option name, and the usage and version texts.

#include <ostream>
#include <string>
#include <vector>

namespace zembrik::engine {

struct ConsoleOptions {
    std::vector<std::string> folders;
    std::string singleFile;
    std::string resultA;
    std::string resultB;
    std::string analysisFolder;
    int preview = 0;
    int zembrikMode = 0;
    int verbose = 0;
    int keepOriginals = 0;
    int comparePass = 0;
    int ignoreName = 0;
    int perspectiveCheck = 1;
    int minMark = -1000;
    int dupDiff = -1000;
    int brightPos = -1000;
    std::string recordFile;
    int cleanLog = 0;
    int debug = 0;
};

// An option not given on the command line keeps this value.
inline constexpr int kOptionNotGiven = -1000;
inline constexpr const char* kEngineVersion = "4.9.2.7";

class OptionMatcher {
public:
    OptionMatcher(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}
    // The current argument is `name` or a beginning of it, two characters
    // long at least.
    bool matches(const char* name) const;
    bool next() { return ++index_ < argc_; }
    const char* current() const { return argv_[index_]; }
    // The argument after the current one, or null at the end.
    const char* value() const { return index_ + 1 < argc_ ? argv_[index_ + 1] : nullptr; }

private:
    int argc_;
    const char* const* argv_;
    int index_ = 0;
};

enum class CommandLine {
    Work,     // something to do
    Usage,    // nothing to do, or a value option without its value: usage and -1
    Finished, // help or version written: status 0
};

// Reads argv[1..] into `options`. Help and version are written to `out`.
CommandLine parseCommandLine(int argc, const char* const* argv, ConsoleOptions& options, std::ostream& out);
void printUsage(const char* programName, std::ostream& out);

} // namespace zembrik::engine
