/*
 * Checks the text file that pairs question numbers with topic ids, in both directions.
 * SavePairingFile writes a title line and one line per paired question; LoadPairingFile finds the
 * columns by those titles, looks each topic up through the NodeId callback and fills the Topics of
 * the chosen booklet. A file that is accepted replaces the whole pairing, while one that is
 * refused leaves it untouched, and the tests tell the two apart by filling Topics beforehand. Each
 * test works in its own temporary folder.
 */
#include "editors/pairing_file.h"

#include "editor_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zembrik {
namespace {

using test::MakeExam;

constexpr std::u16string_view kT9 = u"Soru No";
constexpr std::u16string_view kT10 = u"Konu";

// The tree knows topics 11, 12 and 13.
int NodeId(int topic) { return topic >= 11 && topic <= 13 ? topic : 0; }

// Takes the first five entries, since every exam in these tests has five questions.
std::vector<int> Topics(const AnswerKey* key) { return std::vector<int>(key->Topics, key->Topics + 5); }

class PairingFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name in the path keeps tests of this fixture that run at the same time out of
        // each other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("zembrik_pairing_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Each call overwrites the same file. Binary mode keeps the line ends exactly as given, and
    // the temporary stream is closed at the end of its statement, so the bytes are on file before
    // the path is handed to a load.
    std::filesystem::path Write(std::string_view bytes)
    {
        auto path = dir_ / "pairs.txt";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path dir_;
};

// Puts the little-endian byte order mark first and a zero byte after each character, which is
// right for ASCII text only.
std::string Utf16Le(std::string_view ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

TEST_F(PairingFileTest, ASavedFileLoadsBackIntoAnotherExam)
{
    auto from = MakeExam({5}, u"ABCDE");
    AnswerKey* a = from->answerKeys.head;
    a->TEs = 1;
    a->Topics[0] = 12;
    a->Topics[3] = 11;
    a->Topics[4] = 77; // not in the other exam's tree
    const auto path = dir_ / "saved.txt";
    ASSERT_EQ(SavePairingFile(path, a, kT9, kT10), 1);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Questions without a topic are not written: entries 0, 3 and 4 become the one-based numbers
    // 1, 4 and 5. The 77 is saved although no tree knows it, as unknown topics are dropped on
    // loading.
    EXPECT_EQ(bytes, "Soru No\tKonu\r\n1\t12\r\n4\t11\r\n5\t77\r\n");

    auto to = MakeExam({5}, u"ABCDE");
    EXPECT_EQ(LoadPairingFile(path, to.get(), 1, kT9, kT10, NodeId), PairingLoad::Loaded);
    EXPECT_EQ(Topics(to->answerKeys.head), (std::vector<int>{12, 0, 0, 11, 0}));
    EXPECT_EQ(to->answerKeys.head->TEs, 1);
    // A folder that does not exist can't be written to; the result is 3, against 1 for a stored
    // file.
    EXPECT_EQ(SavePairingFile(dir_ / "no such folder" / "x.txt", a, kT9, kT10), 3);
}

TEST_F(PairingFileTest, FilesOfEveryShapeLoadOrChangeNothing)
{
    // With 13 in every place, a question the file leaves out must turn to 0 when the file is
    // loaded, and a refused file must leave five times 13.
    const std::vector<int> before = {13, 13, 13, 13, 13};
    // With the 1000 blanks the line has 1004 characters before its end and goes over the limit. It
    // is skipped and the line after it is still read.
    const std::string longLine = "1\t11" + std::string(1000, ' ') + "\r\n";
    // A bad line costs only itself: numbers 0 and 6 fall outside the five questions and "12x" is
    // no number, but the good lines around them count. Blanks around a number are allowed. In
    // "shifted columns" the titles stand in the second and fourth column, so 4 and 11 are taken
    // from there.
    struct Case {
        const char* name;
        std::string bytes;
        PairingLoad result;
        std::vector<int> topics;
    } cases[] = {
        {"crlf", "Soru No\tKonu\r\n1\t11\r\n2\t12\r\n", PairingLoad::Loaded, {11, 12, 0, 0, 0}},
        {"lf only", "Soru No\tKonu\n1\t11\n2\t12\n", PairingLoad::Loaded, {11, 12, 0, 0, 0}},
        {"utf-16 bom", Utf16Le("Soru No\tKonu\r\n3\t13\r\n"), PairingLoad::Loaded, {0, 0, 13, 0, 0}},
        {"utf-8 bom", "\xEF\xBB\xBFSoru No\tKonu\r\n3\t13\r\n", PairingLoad::Loaded, {0, 0, 13, 0, 0}},
        {"header further down", "x\r\n1\t11\r\nSoru No\tKonu\r\n2\t12\r\n", PairingLoad::Loaded, {0, 12, 0, 0, 0}},
        {"last line without end", "Soru No\tKonu\r\n1\t11\r\n2\t12", PairingLoad::Loaded, {11, 12, 0, 0, 0}},
        {"unknown topic", "Soru No\tKonu\r\n1\t99\r\n2\t12\r\n", PairingLoad::Loaded, {0, 12, 0, 0, 0}},
        {"question past the key",
         "Soru No\tKonu\r\n6\t11\r\n0\t11\r\n5\t11\r\n",
         PairingLoad::Loaded,
         {0, 0, 0, 0, 11}},
        {"not numbers", "Soru No\tKonu\r\nbir\t11\r\n2\t12x\r\n3 \t 13 \r\n", PairingLoad::Loaded, {0, 0, 13, 0, 0}},
        {"field over 19",
         "Soru No\tKonu\r\n1\t00000000000000000011\r\n2\t0000000000000000012\r\n",
         PairingLoad::Loaded,
         {0, 12, 0, 0, 0}},
        {"line over 1000", "Soru No\tKonu\r\n" + longLine + "2\t12\r\n", PairingLoad::Loaded, {0, 12, 0, 0, 0}},
        {"header alone", "Soru No\tKonu\r\n", PairingLoad::Loaded, {0, 0, 0, 0, 0}},
        {"shifted columns", "x\tSoru No\ty\tKonu\r\n-\t4\t-\t11\r\n", PairingLoad::Loaded, {0, 0, 0, 11, 0}},
        {"empty", "", PairingLoad::Empty, before},
        {"other language", "Question No\tTopic\r\n1\t11\r\n", PairingLoad::NoHeader, before},
        {"one title only", "Soru No\r\n1\t11\r\n", PairingLoad::NoHeader, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto exam = MakeExam({5}, u"ABCDE");
        AnswerKey* a = exam->answerKeys.head;
        std::copy(before.begin(), before.end(), a->Topics);
        EXPECT_EQ(LoadPairingFile(Write(c.bytes), exam.get(), 1, kT9, kT10, NodeId), c.result);
        EXPECT_EQ(Topics(a), c.topics);
    }
    auto exam = MakeExam({5}, u"ABCDE");
    exam->answerKeys.head->Topics[0] = 11;
    EXPECT_EQ(LoadPairingFile(dir_ / "missing.txt", exam.get(), 1, kT9, kT10, NodeId), PairingLoad::Unreadable);
    // The exam has no booklet 2. The file itself would be accepted and would clear the pairing, so
    // the 11 checked next shows that nothing was written to booklet 1 instead.
    EXPECT_EQ(LoadPairingFile(Write("Soru No\tKonu\r\n"), exam.get(), 2, kT9, kT10, NodeId), PairingLoad::NoKey);
    EXPECT_EQ(exam->answerKeys.head->Topics[0], 11);
}

} // namespace
} // namespace zembrik
