// One camera frame read by the camera engine (evaluate_zembrik_image's work):
// 640 x 480 frames of cards 66, 67 and 3 from the sheet generator, clean and degraded,
// frames without a card, which take both attempts, and a degraded frame of every card type
// (BM_Card/<code>). Run on one core
// (taskset) for figures comparable to the goal.
//
// bench_camera --accuracy N [pencil] [card] [salt S] reads N seeded frames of every card instead (turns of
// -5 to 5 degrees, tilt, noise and blur mixed), prints one line per frame with its result and text, and a
// tally per card of frames read right, refused and read wrong; it fails when any frame reads wrong. A salt
// other than 0 draws other seeds and marks, so a run can check frames no earlier run has seen.
//
// bench_camera --spoils [card] reads frames of every card (or one) spoiled as a pupil, a phone and a lamp
// spoil them: a double mark on every question and on every digit position (two frames laid over each other
// by their darker pixel), glare as a round spot, a band at a slant, two spots and a warm lamp with a spot at
// +60 to +130 grey levels, and marks at 55 % of their darkness. It prints each frame read wrong and a tally
// per card and spoil; it fails when any frame is read with a field other than was marked (a double mark
// is '?').
//
// bench_camera --mixed N reads N rounds of one seeded frame of every card type, each round in another
// order, with one engine and the candidate list of every card, as the program reads a session of mixed
// cards; and each frame again with a fresh engine. It prints one line per frame with both results and a
// tally, and fails when a frame reads otherwise than alone. (Its wrong reads are those of the candidate
// list itself, alone as in the session.)

#include "evaluate/evaluate_zembrik_track.h"
#include "sheetgen/scan_request.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run_folder.h"
#include "sheetgen/camera_cards.h"
#include "sheetgen/degradations.h"
#include "sheetgen/sheet_geometry.h"

namespace {

// A figure for the lines the sweep prints, with a point on every desktop.
std::string Fixed(double value, int decimals)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

} // namespace

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

namespace {

// The engine reads its layouts from the working directory.
// Runs started together would otherwise copy the template file over one
// another as they read it.
void enterDataFolder()
{
    static const zembrik::bench::RunFolder work("zembrik_camera_bench");
    static bool done = false;
    if (done) return;
    fs::create_directories(work.path() / "templates");
    fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/templates/templeyt.tmt", work.path() / "templates/templeyt.tmt",
                  fs::copy_options::overwrite_existing);
    cv::setNumThreads(1);
    done = true;
}

cv::Mat cardFrame(bool degraded, int card = 66, std::uint64_t seed = 1)
{
    sheetgen::CameraRequest request;
    request.card = card;
    request.seed = seed;
    request.marks.answers = "ABCDEABCDE";
    request.marks.student = "123";
    request.degradations.rotateDegrees = 2;
    if (degraded) {
        request.degradations.rotateDegrees = -4;
        request.degradations.perspective = 0.03;
        request.degradations.noiseSigma = 4;
        request.degradations.blurSigma = 1;
    }
    return sheetgen::renderCameraFrame(request);
}

// A degraded frame of any card, its marks within what the card holds.
cv::Mat cardFrameOf(const sheetgen::CameraCard& card)
{
    sheetgen::CameraRequest request;
    request.card = card.code;
    request.seed = 2;
    for (int q = 0; q < std::min(card.questions, 20); ++q) request.marks.answers += char('A' + q % card.choices);
    for (int d = 0; d < card.studentDigits; ++d) request.marks.student += char('1' + d % 9);
    if (card.booklet) request.marks.booklet = 'B';
    request.degradations.rotateDegrees = -4;
    request.degradations.perspective = 0.03;
    request.degradations.noiseSigma = 4;
    request.degradations.blurSigma = 1;
    return sheetgen::renderCameraFrame(request);
}

void readFrames(benchmark::State& state, const cv::Mat& frame, int card = 66)
{
    enterDataFolder();
    zembrik::engine::EvaluateZembrikTrack engine;
    std::string text;
    int result = 0;
    for (auto _ : state) {
        result = engine.evaluateImage(frame, card, 0, nullptr, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["result"] = result;
}

void BM_CleanFrame(benchmark::State& state) { readFrames(state, cardFrame(false)); }
void BM_DegradedFrame(benchmark::State& state) { readFrames(state, cardFrame(true)); }
void BM_FrameWithoutCard(benchmark::State& state)
{
    cv::Mat grey(480, 640, CV_8UC3);
    cv::randu(grey, 100, 160);
    readFrames(state, grey);
}

// A card of many marks (67, 120 questions) and the printed-mark card (3).
// Seed 2 tilts card 67 so that it still reads: under the tilt of seed 1 its frame looks closer in
// shape to another code of 54 marks and is refused after both attempts.
void BM_DegradedFrame67(benchmark::State& state) { readFrames(state, cardFrame(true, 67, 2), 67); }
void BM_DegradedFramePrintedMarks(benchmark::State& state) { readFrames(state, cardFrame(true, 3), 3); }
// A card of 40 rows, read on the finer work image.
void BM_DegradedFrame52(benchmark::State& state) { readFrames(state, cardFrame(true, 52), 52); }

BENCHMARK(BM_DegradedFrame67)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DegradedFramePrintedMarks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DegradedFrame52)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CleanFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DegradedFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameWithoutCard)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

namespace {

// The text a frame of `card` must read as: booklet, digit count, number, answers padded to the
// card's questions, the fixed fields, form code and session.
std::string expectedText(const sheetgen::CameraCard& card, const sheetgen::SheetMarks& marks)
{
    std::string text = card.booklet ? (marks.booklet ? std::string(1, marks.booklet) : "b") : "n";
    text += std::to_string(card.studentDigits) + sheetgen::paddedStudentNumber(marks.student, card.studentDigits);
    std::string answers = marks.answers;
    for (char& c : answers)
        if (c < 'A' || c > 'E') c = '_';
    answers.resize(static_cast<size_t>(card.questions), '_');
    text += answers + std::string(8, 'b') + std::string(14, 'n') + std::string(28, ' ');
    for (int b = 4; b >= 0; --b) text += char('0' + ((card.formCode >> b) & 1));
    return text + "o";
}

// Card 66 (read as form code 01000) and the family's cards.
std::vector<sheetgen::CameraCard> familyCards()
{
    std::vector<sheetgen::CameraCard> cards = {{66, 10, 5, 10, 3, false, 0, 0, 8, 0, ""}};
    for (const sheetgen::CameraCard& c : sheetgen::cameraCards()) cards.push_back(c);
    return cards;
}

// The seeded marks of frame `i` of `count` of a card: turns of -5 to 5 degrees, tilt, noise and blur
// mixed.
sheetgen::CameraRequest seededFrame(const sheetgen::CameraCard& card, cv::RNG& rng, int i, int count, bool pencil)
{
    sheetgen::CameraRequest r;
    r.card = card.code;
    r.seed = rng.next();
    r.pencil = pencil;
    for (int q = 0; q < std::min(card.questions, 40); ++q) {
        const int v = rng.uniform(0, card.choices + 1);
        r.marks.answers += v == card.choices ? '_' : char('A' + v);
    }
    for (int d = 0; d < card.studentDigits; ++d) r.marks.student += char('0' + rng.uniform(0, 10));
    if (card.booklet) r.marks.booklet = char('A' + rng.uniform(0, 4));
    r.degradations.rotateDegrees = count > 1 ? -5.0 + 10.0 * i / (count - 1) : 0;
    r.degradations.perspective = (i % 2) * 0.03;
    r.degradations.noiseSigma = ((i / 2) % 2) * 4;
    r.degradations.blurSigma = (i / 4) % 2;
    return r;
}

int mixedRun(int rounds)
{
    enterDataFolder();
    const std::vector<sheetgen::CameraCard> cards = familyCards();
    std::vector<int> candidates;
    candidates.reserve(cards.size());
    for (const sheetgen::CameraCard& c : cards) candidates.push_back(c.code);
    const int n = static_cast<int>(candidates.size());
    zembrik::engine::EvaluateZembrikTrack session;
    cv::RNG rng(20261215);
    int frames = 0, differ = 0, right = 0, refused = 0, wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<sheetgen::CameraCard> order = cards;
        for (std::size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[rng.uniform(0, int(k))]);
        for (const sheetgen::CameraCard& card : order) {
            const sheetgen::CameraRequest r = seededFrame(card, rng, round, std::max(rounds, 2), false);
            const cv::Mat frameImage = sheetgen::renderCameraFrame(r);
            zembrik::engine::EvaluateZembrikTrack fresh;
            std::string alone, text;
            const int aloneResult = fresh.evaluateImage(frameImage, -1, n, candidates.data(), alone);
            const int result = session.evaluateImage(frameImage, -1, n, candidates.data(), text);
            const bool same = result == aloneResult && text == alone;
            const bool ok = result == 0 && text == expectedText(card, r.marks);
            ++frames;
            differ += !same;
            (ok ? right : result == 0 ? wrong : refused)++;
            std::printf("frame %d card %d: %s %s alone %d session %d [%s]\n", frames, card.code,
                        same ? "same" : "DIFFERS",
                        ok            ? "right"
                        : result == 0 ? "WRONG"
                                      : "refused",
                        aloneResult, result, text.c_str());
        }
    }
    std::printf("frames %d  read as alone %d  differ %d  right %d  refused %d  wrong %d\n", frames, frames - differ,
                differ, right, refused, wrong);
    return differ == 0 ? 0 : 1;
}

int accuracyRun(int count, bool pencil, int only, std::uint64_t salt)
{
    enterDataFolder();
    std::vector<sheetgen::CameraCard> cards = familyCards();
    cards.push_back(sheetgen::printedMarkCard());
    int wrongTotal = 0;
    std::string tally = "card    right  refused  wrong\n";
    for (const sheetgen::CameraCard& card : cards) {
        if (only >= 0 && card.code != only) continue;
        zembrik::engine::EvaluateZembrikTrack engine;
        cv::RNG rng(static_cast<std::uint64_t>(card.code) * 104729 + 17 + salt * 0x9E3779B97F4A7C15ULL);
        int right = 0, refused = 0, wrong = 0;
        for (int i = 0; i < count; ++i) {
            const sheetgen::CameraRequest r = seededFrame(card, rng, i, count, pencil);
            std::string text;
            const cv::Mat frameImage = sheetgen::renderCameraFrame(r);
            const int result = engine.evaluateImage(frameImage, card.code, 0, nullptr, text);
            const bool ok = result == 0 && text == expectedText(card, r.marks);
            (ok ? right : result == 0 ? wrong : refused)++;
            std::printf(
                "frame card %d #%d turn %.2f tilt %.2f noise %.0f blur %.0f: %s %d [%s] seed %llu marks %s %s %c\n",
                card.code, i, r.degradations.rotateDegrees, r.degradations.perspective, r.degradations.noiseSigma,
                r.degradations.blurSigma,
                ok            ? "right"
                : result == 0 ? "WRONG"
                              : "refused",
                result, text.c_str(), static_cast<unsigned long long>(r.seed), r.marks.answers.c_str(),
                r.marks.student.c_str(), r.marks.booklet ? r.marks.booklet : '-');
        }
        char line[64];
        std::snprintf(line, sizeof line, "%-6d %6d %8d %6d\n", card.code, right, refused, wrong);
        tally += line;
        wrongTotal += wrong;
    }
    std::printf("%s", tally.c_str());
    return wrongTotal == 0 ? 0 : 1;
}

// Where choice `choice` (0-based) of question `q` (1-based) of a card lands in its frame.
cv::Point2d questionInFrame(const sheetgen::CameraCard& card, const cv::Mat& cardToFrame, int q, int choice)
{
    if (card.code == sheetgen::camera::kLayoutNumber) {
        const sheetgen::PagePoint p = sheetgen::camera::cellCentre(sheetgen::camera::kStudentDigits + 1 + choice, q);
        return sheetgen::mapPoint(cardToFrame, {p.x, p.y});
    }
    const sheetgen::CardGeometry g = sheetgen::cardGeometry(card);
    const auto [column, row] = g.questionCell(q, choice);
    const sheetgen::PagePoint p = g.cellCentre(column, row);
    return sheetgen::mapPoint(cardToFrame, {p.x, p.y});
}

struct SpoilTally {
    int right = 0, refused = 0, wrong = 0;
};

int spoilsRun(int only)
{
    enterDataFolder();
    std::vector<sheetgen::CameraCard> cards = familyCards();
    cards.push_back(sheetgen::printedMarkCard());
    const char* const kinds[] = {"double", "spot", "band", "two spots", "warm lamp", "light"};
    constexpr int kKinds = 6;
    SpoilTally total[kKinds];
    int wrongTotal = 0;
    std::string tally = "card   spoil        right  refused  wrong\n";
    for (const sheetgen::CameraCard& card : cards) {
        if (only >= 0 && card.code != only) continue;
        zembrik::engine::EvaluateZembrikTrack engine;
        cv::RNG rng(static_cast<std::uint64_t>(card.code) * 7919 + 104);
        SpoilTally counts[kKinds];
        const std::size_t number = 1 + std::to_string(card.studentDigits).size();
        auto request = [&](bool filled) {
            sheetgen::CameraRequest r;
            r.card = card.code;
            r.seed = rng.next();
            for (int q = 0; q < card.questions; ++q) {
                const int v = rng.uniform(0, filled ? card.choices : card.choices + 1);
                r.marks.answers += v == card.choices ? '_' : char('A' + v);
            }
            for (int d = 0; d < card.studentDigits; ++d) r.marks.student += char('0' + rng.uniform(0, 10));
            if (card.booklet) r.marks.booklet = char('A' + rng.uniform(0, 4));
            r.degradations.rotateDegrees = rng.uniform(-4.0, 4.0);
            r.degradations.perspective = rng.uniform(0, 2) * 0.02;
            r.degradations.noiseSigma = rng.uniform(0, 2) * 3;
            return r;
        };
        auto judge = [&](int kind, const cv::Mat& frame, const std::string& want, const char* what) {
            std::string text;
            const int result = engine.evaluateImage(frame, card.code, 0, nullptr, text);
            const bool ok = result == 0 && text == want;
            (ok ? counts[kind].right : result == 0 ? counts[kind].wrong : counts[kind].refused)++;
            if (result == 0 && !ok)
                std::printf("WRONG card %d %s %s\n  read [%s]\n  want [%s]\n", card.code, kinds[kind], what,
                            text.c_str(), want.c_str());
        };
        char what[400];
        // Every question marked twice once, each time with one digit position marked twice.
        for (int q = 1; q <= card.questions; ++q) {
            sheetgen::CameraRequest first = request(true);
            sheetgen::CameraRequest second = first;
            const int had = first.marks.answers[q - 1] - 'A';
            second.marks.answers[q - 1] = char('A' + (had + rng.uniform(1, card.choices)) % card.choices);
            std::string want = expectedText(card, first.marks);
            want[number + card.studentDigits + q - 1] = '?';
            int digit = -1;
            if (card.studentDigits > 0) {
                digit = (q - 1) % card.studentDigits;
                second.marks.student[digit] = char('0' + (first.marks.student[digit] - '0' + rng.uniform(1, 10)) % 10);
                want[number + digit] = '?';
            }
            cv::Mat both;
            cv::min(sheetgen::renderCameraFrame(first), sheetgen::renderCameraFrame(second), both);
            if (q % 2) both = sheetgen::jpegRoundTrip(both, 88);
            std::snprintf(
                what, sizeof what,
                "seed %llu turn %.3f tilt %.2f noise %.0f question %d %c+%c digit %d %c+%c jpeg %d marks %s %s %c",
                static_cast<unsigned long long>(first.seed), first.degradations.rotateDegrees,
                first.degradations.perspective, first.degradations.noiseSigma, q, first.marks.answers[q - 1],
                second.marks.answers[q - 1], digit, digit >= 0 ? first.marks.student[digit] : '-',
                digit >= 0 ? second.marks.student[digit] : '-', q % 2 ? 88 : 0, first.marks.answers.c_str(),
                first.marks.student.c_str(), first.marks.booklet ? first.marks.booklet : '-');
            judge(0, both, want, what);
        }
        // Glare of each shape and strength over a question somewhere on the card.
        for (int kind = 1; kind <= 4; ++kind)
            for (int levels = 60; levels <= 130; levels += 10) {
                const sheetgen::CameraRequest r = request(false);
                cv::Mat cardToFrame;
                cv::Mat frame = sheetgen::renderCameraFrame(r, &cardToFrame);
                const int q = rng.uniform(1, card.questions + 1);
                const cv::Point2d at = questionInFrame(card, cardToFrame, q, rng.uniform(0, card.choices));
                const double angle = rng.uniform(-35.0, 35.0);
                const double sigma = rng.uniform(0.015, 0.035) * frame.rows;
                if (kind == 1) sheetgen::addGlare(frame, at, rng.uniform(0.05, 0.12) * frame.cols, levels);
                if (kind == 2) sheetgen::addGlareBand(frame, at, angle, sigma, levels);
                if (kind == 3) {
                    const int q2 = rng.uniform(1, card.questions + 1);
                    sheetgen::addGlare(frame, at, rng.uniform(0.04, 0.08) * frame.cols, levels);
                    sheetgen::addGlare(frame, questionInFrame(card, cardToFrame, q2, 0),
                                       rng.uniform(0.04, 0.08) * frame.cols, rng.uniform(60.0, 130.0));
                }
                if (kind == 4) {
                    sheetgen::addWarmLight(frame, at, 0.5 * frame.cols, 0.4 * levels);
                    sheetgen::addGlare(frame, at, rng.uniform(0.04, 0.08) * frame.cols, levels);
                }
                std::snprintf(what, sizeof what, "seed %llu +%d at question %d angle %s sigma %s marks %s %s",
                              (unsigned long long)r.seed, levels, q, Fixed(angle, 0).c_str(), Fixed(sigma, 1).c_str(),
                              r.marks.answers.c_str(), r.marks.student.c_str());
                judge(kind, frame, expectedText(card, r.marks), what);
            }
        // Light marks: the marked frame taken 55 % of the way from the blank one.
        for (int i = 0; i < 8; ++i) {
            const sheetgen::CameraRequest r = request(false);
            sheetgen::CameraRequest blank = r;
            blank.marks = {};
            const cv::Mat marked = sheetgen::renderCameraFrame(r);
            const cv::Mat paper = sheetgen::renderCameraFrame(blank);
            cv::Mat light;
            cv::addWeighted(marked, 0.55, paper, 0.45, 0, light);
            std::snprintf(what, sizeof what, "seed %llu marks %s %s", (unsigned long long)r.seed,
                          r.marks.answers.c_str(), r.marks.student.c_str());
            judge(5, light, expectedText(card, r.marks), what);
        }
        for (int kind = 0; kind < kKinds; ++kind) {
            char line[96];
            std::snprintf(line, sizeof line, "%-6d %-11s %6d %8d %6d\n", card.code, kinds[kind], counts[kind].right,
                          counts[kind].refused, counts[kind].wrong);
            tally += line;
            total[kind].right += counts[kind].right;
            total[kind].refused += counts[kind].refused;
            total[kind].wrong += counts[kind].wrong;
            wrongTotal += counts[kind].wrong;
        }
    }
    for (int kind = 0; kind < kKinds; ++kind) {
        char line[96];
        std::snprintf(line, sizeof line, "all    %-11s %6d %8d %6d\n", kinds[kind], total[kind].right,
                      total[kind].refused, total[kind].wrong);
        tally += line;
    }
    std::printf("%s", tally.c_str());
    return wrongTotal == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--spoils") == 0) return spoilsRun(argc >= 3 ? std::atoi(argv[2]) : -1);
    if (argc == 3 && std::strcmp(argv[1], "--mixed") == 0) return mixedRun(std::atoi(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--accuracy") == 0) {
        std::uint64_t salt = 0;
        if (argc >= 5 && std::strcmp(argv[argc - 2], "salt") == 0) {
            salt = std::strtoull(argv[argc - 1], nullptr, 10);
            argc -= 2;
        }
        const bool pencil = argc >= 4 && std::strcmp(argv[3], "pencil") == 0;
        const int card = argc >= 4 + pencil ? std::atoi(argv[3 + pencil]) : -1;
        return accuracyRun(std::atoi(argv[2]), pencil, card, salt);
    }
    // Every card type, degraded as above, each reported on its own.
    std::vector<sheetgen::CameraCard> cards = sheetgen::cameraCards();
    cards.push_back(sheetgen::printedMarkCard());
    for (const sheetgen::CameraCard& card : cards)
        benchmark::RegisterBenchmark(
            ("BM_Card/" + std::to_string(card.code)).c_str(),
            [card](benchmark::State& state) { readFrames(state, cardFrameOf(card), card.code); })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
