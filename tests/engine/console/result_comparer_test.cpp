// Comparison of two result files: the differing lines side by side, the
// sheets' pictures beside them, and the two outside programs started with
// their arguments as given.

#include "console_process.h"
#include "result_comparer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace zembrik::engine;
using zembrik::test::runConsole;

namespace {

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path().empty() ? fs::path(".") : p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

const std::string c1(19, '1'), c2(19, '2'), c3(19, '3'), c4(19, '4');
const std::string tail150(150, 'x');

// Two runs' folders: A and B agree on c1, differ on c2 only after 140
// characters, B lacks c3, and the two sheets of code c4 agree, each with
// the sheet of the same place among them on the other side.
void writeRuns()
{
    write("runA/TaramaSonucu_20240101120000.txt",
          c1 + "A same\n" + c2 + tail150 + "A-name\n" + c3 + "A only in A\n" + c4 + "first\n" + c4 + "A same\nshort\n");
    write("runA/TaramaSonucu_duzeltilmeli_20240101120000.txt", c2 + "wrong file\n");
    write("runB/TaramaSonucu_20240101130000.txt",
          c1 + "A same\n" + c2 + tail150 + "B-name\n" + c4 + "first\n" + c4 + "A same\n");
    for (const std::string& code : {c1, c2, c3, c4}) {
        write("runA/success/" + code + "_r.jpg", "success " + code);
        write("runA/web/" + code + "_0.jpg", "webA " + code);
        write("runB/web/" + code + "_0.jpg", "webB " + code);
    }
    // B has no picture of c3, and a hostile name for c2.
    fs::remove("runB/web/" + c3 + "_0.jpg");
    fs::remove("runB/web/" + c2 + "_0.jpg");
    write("runB/web/" + c2 + " -x;$(touch p)'\"ş.jpg", "webB hostile");
}

// A program that writes its working folder and arguments, one a line.
std::string fakeProgram(const std::string& name)
{
    const fs::path script = fs::absolute(name + ".sh");
    const fs::path record = fs::absolute(name + ".args");
    // Each start writes a part file of its own: the viewer runs twice at once.
    write(script, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + record.string() +
                      ".part'.$$\nmv '" + record.string() + ".part'.$$ '" + record.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
}

std::vector<std::string> recorded(const std::string& name)
{
    const fs::path record = fs::absolute(name + ".args");
    for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(ResultComparer, CountsAndWritesTheDifferences)
{
    zembrik::test::TempWorkDir dir;
    writeRuns();
    struct Case {
        bool ignoreName;
        int count;
        std::string a, b;
    };
    const Case cases[] = {
        {false, 2, c2 + tail150 + "A-name\n\n" + c3 + "A only in A\n\n", c2 + tail150 + "B-name\n\n" + "SATIR YOK\n\n"},
        {true, 1, c3 + "A only in A\n\n", "SATIR YOK\n\n"},
    };
    for (const Case& c : cases) {
        ResultComparer comparer("runA", "runB", "out");
        EXPECT_EQ(comparer.getResultFileA(), "runA/TaramaSonucu_20240101120000.txt");
        std::string reportA, reportB;
        EXPECT_EQ(comparer.compare(reportA, reportB, c.ignoreName), c.count);
        EXPECT_EQ(readAll("out/A.txt"), c.a);
        EXPECT_EQ(readAll("out/B.txt"), c.b);
        const std::string first = c.ignoreName ? c3 : c2;
        EXPECT_EQ(reportA, "analysis_webA/" + first + "_0.jpg");
        EXPECT_EQ(readAll("out/" + reportA), "webA " + first);
        EXPECT_EQ(readAll("out/analysis_success/" + c3 + "_r.jpg"), "success " + c3);
        EXPECT_FALSE(fs::exists("out/analysis_success/" + c1 + "_r.jpg"));
        // B has no picture of c3; its report is c2's, when c2 differs.
        EXPECT_EQ(reportB, c.ignoreName ? "" : "analysis_webB/" + c2 + " -x;$(touch p)'\"ş.jpg");
    }
}

// A file compared with itself has no differences, however often a code
// repeats; a repeat that the other side lacks is one.
TEST(ResultComparer, RepeatedCodesPairInTheirOrder)
{
    zembrik::test::TempWorkDir dir;
    const std::string lines = c1 + "one\n" + c2 + "two\n" + c1 + "three\n" + c1 + "four\n" + c2 + "five\n";
    write("r.txt", lines);
    std::string reportA, reportB;
    EXPECT_EQ(ResultComparer("r.txt", "r.txt", "out").compare(reportA, reportB, false), 0);
    EXPECT_EQ(readAll("out/A.txt"), "");

    write("fewer.txt", c1 + "one\n" + c2 + "two\n" + c1 + "three\n");
    EXPECT_EQ(ResultComparer("r.txt", "fewer.txt", "out").compare(reportA, reportB, false), 2);
    EXPECT_EQ(readAll("out/A.txt"), c1 + "four\n\n" + c2 + "five\n\n");
    EXPECT_EQ(readAll("out/B.txt"), "SATIR YOK\n\nSATIR YOK\n\n");
}

TEST(ResultComparer, FindsResultFiles)
{
    zembrik::test::TempWorkDir dir;
    write("both/TaramaSonucu_duzeltilmeli_20240101120000.txt", "");
    write("both/TaramaSonucu_20240101120000.txt", "");
    write("plain/result.txt", "");
    write("plain/notes.txt", "");
    write("none/other.txt", "");
    EXPECT_EQ(findResultFile("both"), "both/TaramaSonucu_20240101120000.txt");
    EXPECT_EQ(findResultFile("plain"), "plain/result.txt");
    EXPECT_EQ(findResultFile("none"), "");
    EXPECT_EQ(findResultFile("missing"), "");
    ResultComparer named("C:/runs/x.txt.old/", "plain", "out");
    EXPECT_EQ(named.getResultFileA(), "C:/runs/x.txt.old/");
    EXPECT_EQ(named.getFolderA(), "C:/runs/x.txt.old");
    EXPECT_EQ(named.getFolderB(), "plain");
}

TEST(ResultComparer, ConsoleStartsBothProgramsWithoutAShell)
{
    zembrik::test::TempWorkDir dir;
    writeRuns();
    const std::string out = "out -x;$(touch pwned)'\"ş";
    // An earlier analysis in the output folder is replaced.
    write(out + "/A.txt", "old");
    fs::create_directories(out + "/analysis_webA");
    ::setenv("ZEMBRIK_COMPARE_PROGRAM", fakeProgram("compare").c_str(), 1);
    ::setenv("ZEMBRIK_IMAGE_VIEWER", fakeProgram("viewer").c_str(), 1);
    const auto run = runConsole({"-A", "runA", "-B", "runB/TaramaSonucu_20240101130000.txt", "-O", out});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Analiz tamamlandı. Bulunan fark sayısı ..2\n");
    const std::string folder = fs::absolute(out).string();
    EXPECT_EQ(recorded("compare"), (std::vector<std::string>{folder, folder + "/A.txt", folder + "/B.txt"}));
    // The viewer runs twice; the record holds the last start, which may be
    // either side.
    const std::vector<std::string> viewer = recorded("viewer");
    ASSERT_EQ(viewer.size(), 4u);
    EXPECT_EQ(viewer[0], folder);
    EXPECT_EQ(viewer[1], "--title");
    if (viewer[2] == "WebA")
        EXPECT_EQ(viewer[3], "analysis_webA/" + c2 + "_0.jpg");
    else
        EXPECT_EQ(viewer[3], "analysis_webB/" + c2 + " -x;$(touch p)'\"ş.jpg");
    EXPECT_TRUE(fs::exists(folder + "/" + viewer[3]));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(out + "/pwned"));
    EXPECT_FALSE(fs::exists("p"));
    ::unsetenv("ZEMBRIK_COMPARE_PROGRAM");
    ::unsetenv("ZEMBRIK_IMAGE_VIEWER");
}

TEST(ResultComparer, ConsoleRefusesWithoutDeletingOrStarting)
{
    zembrik::test::TempWorkDir dir;
    writeRuns();
    ::setenv("ZEMBRIK_COMPARE_PROGRAM", fakeProgram("compare").c_str(), 1);
    ::setenv("ZEMBRIK_IMAGE_VIEWER", "/no/such/viewer", 1);
    write("mine/keep.txt", "keep");
    auto run = runConsole({"-A", "runA", "-B", "runB", "-O", "mine"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Analiz dizini baska dosyalar iceriyor, silinmedi: \"mine\"\n");
    EXPECT_EQ(readAll("mine/keep.txt"), "keep");

    run = runConsole({"-A", "runA", "-B", "runC", "-O", "out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Sonuc dosyasi bulunamadi: \"runC\"\n");
    run = runConsole({"-A", "runA/gone.txt", "-B", "runB", "-O", "out"});
    EXPECT_EQ(run.out, "Sonuc dosyasi bulunamadi: \"runA/gone.txt\"\n");
    EXPECT_FALSE(fs::exists("out"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists("compare.args"));

    // A viewer that does not exist gives one line; the comparison stands.
    run = runConsole({"-A", "runA", "-B", "runB", "-O", "out"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Program baslatilamadi: /no/such/viewer\n"), std::string::npos) << run.out;
    EXPECT_EQ(recorded("compare").size(), 3u);
    ::unsetenv("ZEMBRIK_COMPARE_PROGRAM");
    ::unsetenv("ZEMBRIK_IMAGE_VIEWER");
}

} // namespace
