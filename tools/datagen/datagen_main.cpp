// zembrik-datagen --preset NAME [--seed N] --out FILE   (presets: see the README)
// zembrik-datagen --demo-users FILE
// zembrik-datagen --demo-internet FILE
// zembrik-datagen --demo-topics FILE
// zembrik-datagen --demo-changes FILE
// zembrik-datagen --demo-masks FILE
// Writes a generated database file through the model's writer.

#include "datagen/datagen.h"
#include "datagen/demo_changes.h"
#include "datagen/demo_masks.h"
#include "datagen/demo_topics.h"
#include "datagen/demo_user.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// The preset names are read from PresetNameList() at run time, so the usage text needs no edit
// when that list changes. The temporary string behind c_str() lives until the fprintf call has
// finished.
void PrintUsage()
{
    std::fprintf(stderr, "usage: zembrik-datagen --preset %s [--seed N] --out FILE\n",
                 zembrik::datagen::PresetNameList().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    using namespace zembrik::datagen;
    // These values stand for whatever the command line leaves out: a run with just --out passes
    // the default preset and seed on to WriteDatabase.
    Options options;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Guards each argv[++i] below. An option that needs a value but comes last fails its test,
        // falls through to the final else and ends with the usage text, so a lone "--seed" gives
        // exit code 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--preset" && hasValue) {
            if (!PresetFromName(argv[++i], options.preset)) {
                // The index already moved on in the condition above, so argv[i] is the rejected
                // name and not "--preset".
                std::fprintf(stderr, "unknown preset: %s (%s)\n", argv[i], PresetNameList().c_str());
                return 2;
            }
        } else if (arg == "--seed" && hasValue) {
            const std::string_view text = argv[++i];
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), options.seed);
            // Parsing must succeed and also use up the whole text. "12x" parses as 12 but stops at
            // the x, so the second test rejects it; an empty text or a number too large for the
            // seed's type is caught by the error code.
            if (ec != std::errc{} || end != text.data() + text.size()) {
                std::fprintf(stderr, "the seed is not a number: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--demo-users" && hasValue) {
            const std::string file = argv[++i];
            const std::string error = WriteDemoUsers(file);
            if (!error.empty()) {
                std::fprintf(stderr, "could not write %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
            std::printf("demo user -> %s\n", file.c_str());
            return 0;
        } else if (arg == "--demo-internet" && hasValue) {
            const std::string file = argv[++i];
            const std::string error = WriteDemoInternetConnections(file);
            if (!error.empty()) {
                std::fprintf(stderr, "could not write %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
            std::printf("demo service endpoint -> %s\n", file.c_str());
            return 0;
        } else if (arg == "--demo-topics" && hasValue) {
            const std::string file = argv[++i];
            const std::string error = WriteDemoTopics(file);
            if (!error.empty()) {
                std::fprintf(stderr, "could not write %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
            std::printf("demo topic tree -> %s\n", file.c_str());
            return 0;
        } else if (arg == "--demo-changes" && hasValue) {
            const std::string file = argv[++i];
            const std::string error = WriteDemoChanges(file);
            if (!error.empty()) {
                std::fprintf(stderr, "could not write %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
            std::printf("demo change lists -> %s\n", file.c_str());
            return 0;
        } else if (arg == "--demo-masks" && hasValue) {
            const std::string file = argv[++i];
            const std::string error = WriteDemoMasks(file);
            if (!error.empty()) {
                std::fprintf(stderr, "could not write %s: %s\n", file.c_str(), error.c_str());
                return 1;
            }
            std::printf("demo maker's models and masks -> %s\n", file.c_str());
            return 0;
        } else if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else {
            PrintUsage();
            return 2;
        }
    }
    // Catches a missing --out as well as one given an empty value.
    if (out.empty()) {
        PrintUsage();
        return 2;
    }
    Summary summary;
    const std::string error = WriteDatabase(out, options, &summary);
    if (!error.empty()) {
        std::fprintf(stderr, "could not write %s: %s\n", out.c_str(), error.c_str());
        return 1;
    }
    std::printf("%d schools, %d classes, %d students, %d exams, %d sheets -> %s\n", summary.schools, summary.classes,
                summary.students, summary.exams, summary.sheets, out.c_str());
    return 0;
}
