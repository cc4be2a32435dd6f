// The console driver's command line, usage and version texts, progress
// line and result-file names.

#include "console_batch.h"
#include "console_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace zembrik::engine;

namespace {

// Checks the parts of the console driver that need no scans and no process of their own. parse()
// puts a program name before the given arguments, runs parseCommandLine and returns the outcome,
// the filled options and the printed text together, so a test can look at any of the three. The
// progress line and the result-file names are computed from fixed numbers and a fixed time, so
// their texts can be compared in full.
struct Parsed {
    CommandLine outcome;
    ConsoleOptions options;
    std::string printed;
};

Parsed parse(std::vector<const char*> args)
{
    // The parser gets a program name as its first argument, as main would. The vector is taken by
    // value, so the caller's list stays as it was.
    args.insert(args.begin(), "zembrik-engine");
    Parsed p;
    std::ostringstream out;
    p.outcome = parseCommandLine(static_cast<int>(args.size()), args.data(), p.options, out);
    p.printed = out.str();
    return p;
}

TEST(ConsoleOptions, WorkOrUsage)
{
    struct Case {
        std::vector<const char*> args;
        CommandLine outcome;
    };
    // A folder or a result to compare makes work; an output folder or a single file alone does
    // not. An option that lacks its value gives the usage even beside a good folder, and -h ends
    // the run although -d was given.
    const Case cases[] = {
        {{}, CommandLine::Usage},
        {{"-O", "out"}, CommandLine::Usage},
        {{"-f", "a.jpg"}, CommandLine::Usage},
        {{"-d"}, CommandLine::Usage},
        {{"-d", "x", "--minmark"}, CommandLine::Usage},
        {{"-A", "a"}, CommandLine::Work},
        {{"-d", "x"}, CommandLine::Work},
        {{"-d", "x", "-h"}, CommandLine::Finished},
        {{"--yar"}, CommandLine::Finished},
        {{"--su"}, CommandLine::Finished},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const char* a : c.args) joined += std::string(a) + " ";
        EXPECT_EQ(parse(c.args).outcome, c.outcome) << joined;
    }
}

TEST(ConsoleOptions, PrefixesValuesAndOrder)
{
    // Long options may be shortened. --d fits both --dupdiff and --debug and is taken as the
    // first, while --de can only be the second. The value after -d is taken as it stands, even
    // when it begins with a dash.
    Parsed p = parse({"-d",      "-t", "--d", "40",  "--de",  "--",    "-",     "-d",    "b c",    "-v",
                      "-k",      "-m", "-o",  "--p", "--rec", "r.txt", "--min", " -30x", "--br",   "abc",
                      "--clean", "-A", "a",   "-B",  "b",     "-O",    "o",     "-f",    "one.jpg"});
    ASSERT_EQ(p.outcome, CommandLine::Work);
    const ConsoleOptions& o = p.options;
    EXPECT_EQ(o.folders, (std::vector<std::string>{"-t", "b c"}));
    EXPECT_EQ(o.preview, 1); // the value -t acts as an option too
    EXPECT_EQ(o.dupDiff, 40);
    EXPECT_EQ(o.debug, 1);
    EXPECT_EQ(o.zembrikMode, 1);
    EXPECT_EQ(o.verbose, 1);
    EXPECT_EQ(o.keepOriginals, 1);
    EXPECT_EQ(o.comparePass, 1);
    EXPECT_EQ(o.ignoreName, 1);
    EXPECT_EQ(o.perspectiveCheck, 0);
    EXPECT_EQ(o.recordFile, "r.txt");
    // Given as " -30x": the leading blank and the trailing letter do not spoil the number.
    EXPECT_EQ(o.minMark, -30);
    // The value abc holds no number, so the option counts as not given.
    EXPECT_EQ(o.brightPos, kOptionNotGiven);
    EXPECT_EQ(o.cleanLog, 1);
    EXPECT_EQ(o.resultA, "a");
    EXPECT_EQ(o.resultB, "b");
    EXPECT_EQ(o.analysisFolder, "o");
    EXPECT_EQ(o.singleFile, "one.jpg");

    // Only a folder is given here, so everything else shows its starting value. The perspective
    // check is the one switch that starts on, and --p above turns it off.
    const ConsoleOptions defaults = parse({"-d", "x"}).options;
    EXPECT_EQ(defaults.perspectiveCheck, 1);
    EXPECT_EQ(defaults.minMark, kOptionNotGiven);
    EXPECT_EQ(defaults.dupDiff, kOptionNotGiven);
    EXPECT_EQ(defaults.preview + defaults.zembrikMode + defaults.verbose + defaults.debug, 0);
}

TEST(ConsoleOptions, UsageAndVersionTexts)
{
    const std::string version = parse({"-s"}).printed;
    EXPECT_EQ(version, "ZembrikWebEngine 4.9.2.7\n");
    const std::string usage = parse({"-d", "x", "-h"}).printed;
    std::vector<std::string> lines;
    std::istringstream in(usage);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "Program: zembrik-engine [secenekler] ...");
    EXPECT_EQ(lines[4], "    -v Detay Log Alma (\"Verbose\" Modu)");
    EXPECT_EQ(lines[5], "    -t On Izleme Modu ");
    EXPECT_EQ(lines[10], "    ");
    EXPECT_EQ(lines[13], "    --minmark <Minimum Isaret Ayari [-30:130] Varsayilan : 50>");
    EXPECT_EQ(lines[23], "");
    EXPECT_EQ(lines[24], "Herhangi bir dizin belirtirken arada bosluk varsa \"\" kullaniniz.");
}

TEST(ConsoleProgress, Line)
{
    struct Case {
        int done, total;
        double average;
        bool roundSeconds;
        const char* text;
    };
    // The average is in milliseconds per sheet: 250 gives 1000 / 250 = 4.00 fps. Three sheets left
    // take 750 ms, shown as 1 second when rounded and 0 when cut. In the last case 100 * 1500 ms
    // is 150 seconds, or 00:02:30, and a one-digit percentage is padded with a blank.
    const Case cases[] = {
        {1, 4, 250, true, "Tamamlanan : [4.00 fps] [%25]  1/[4] - Tahmini Kalan Zaman [sa:dk:sn] : 00:00:01 \r"},
        {1, 4, 250, false, "Tamamlanan : [4.00 fps] [%25]  1/[4] - Tahmini Kalan Zaman [sa:dk:sn] : 00:00:00 \r"},
        // 61 whole minutes left show as 01:01:00.
        {1, 2, 3660000, true, "Tamamlanan : [0.00 fps] [%50]  1/[2] - Tahmini Kalan Zaman [sa:dk:sn] : 01:01:00 \r"},
        {3, 3, 1000, true, "Tamamlanan : [1.00 fps] [%100]  3/[3] - Tahmini Kalan Zaman [sa:dk:sn] : 00:00:00 \r"},
        {0, 100, 1500, true, "Tamamlanan : [0.67 fps] [% 0]  0/[100] - Tahmini Kalan Zaman [sa:dk:sn] : 00:02:30 \r"},
    };
    for (const Case& c : cases) EXPECT_EQ(progressText(c.done, c.total, c.average, c.roundSeconds), c.text);
}

TEST(ConsoleResultFiles, Names)
{
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so this is 2 January 2024, 03:04:05. The
    // single digits show that each part is padded to two places.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    ConsoleOptions o;
    ResultFiles f = resultFileNames(o, "scans", t);
    EXPECT_EQ(f.result, "scans/TaramaSonucu_20240102030405.txt");
    EXPECT_EQ(f.correction, "scans/TaramaSonucu_duzeltilmeli_20240102030405.txt");
    // A given name is used for the result as it stands, outside the scan folder. The correction
    // file stays in the folder and gets its ending after the whole name, .txt included.
    o.recordFile = "out.txt";
    f = resultFileNames(o, "scans", t);
    EXPECT_EQ(f.result, "out.txt");
    EXPECT_EQ(f.correction, "scans/out.txt_duzeltilmeli");
    // Preview writes no files, so both names are empty although recordFile is still set.
    o.preview = 1;
    f = resultFileNames(o, "scans", t);
    EXPECT_EQ(f.result, "");
    EXPECT_EQ(f.correction, "");
}

} // namespace
