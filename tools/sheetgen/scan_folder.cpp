/*
 * Plans a folder of test sheets from one seed, then writes the pictures and the tables that say
 * what they hold. plan() checks the request and makes all random choices for the sheets, giving
 * each file its truth row together with the request that renders it. folderTruth returns just the
 * rows, while writeScanFolder carries the same plan out, so both agree for equal requests. Sheets
 * come first and the files to be rejected after them; card 0 takes the scanner path and other
 * codes the camera path.
 */
#include "sheetgen/scan_folder.h"

#include "common/ascii_case.h"

#include <cstdio>
#include <stdexcept>

#include <opencv2/core.hpp>

#include "common/atomic_file.h"
#include "sheetgen/camera_cards.h"
#include "sheetgen/scan_request.h"

namespace zembrik::sheetgen {

namespace {

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    const FileWriteResult r = WriteWholeFile(path, bytes);
    if (!r) throw std::runtime_error("cannot write " + path.string() + ": " + r.error);
}

// One file to make. With junk 0 the request's card decides whether scan or camera is used; the
// other one keeps its defaults.
struct Plan {
    TruthRow row;
    ScanRequest scan;
    CameraRequest camera;
    bool jpeg = false;
    int junk = 0; // 1 small file, 2 noise picture, 3 text
};

// For codes other than 0 and the camera layout's own, this asks cameraCard, which throws
// std::out_of_range for an unknown code. plan() therefore checks the card before it calls this or
// the helpers below.
int capacity(const FolderRequest& r)
{
    if (r.card == 0) return sheet::kQuestionCount;
    if (r.card == camera::kLayoutNumber) return camera::kQuestionCount;
    return cameraCard(r.card).questions;
}

int choicesOf(const FolderRequest& r)
{
    if (r.card == 0 || r.card == camera::kLayoutNumber) return 5;
    return cameraCard(r.card).choices;
}

int digitsOf(const FolderRequest& r)
{
    if (r.card == 0) return sheet::kStudentDigits;
    if (r.card == camera::kLayoutNumber) return camera::kStudentDigits;
    return cameraCard(r.card).studentDigits;
}

bool hasBooklet(const FolderRequest& r)
{
    return r.card == 0 || (r.card != camera::kLayoutNumber && cameraCard(r.card).booklet);
}

// The order of the draws from rng is part of the result: adding, removing or moving one changes
// the sheets that follow for the same seed.
std::vector<Plan> plan(const FolderRequest& request)
{
    if (request.count < 0 || request.count > 10000) throw std::invalid_argument("count: 0 to 10000");
    if (request.rejects < 0 || request.rejects > 1000) throw std::invalid_argument("rejects: 0 to 1000");
    if (request.card != 0 && request.card != camera::kLayoutNumber) {
        try {
            // Looked up only to see whether it exists, so that a bad code is reported as
            // std::invalid_argument like the other bad fields.
            cameraCard(request.card);
        } catch (const std::out_of_range&) {
            throw std::invalid_argument("no camera card with code " + std::to_string(request.card));
        }
    }
    if (request.stripModel != 0 && request.card != 0)
        throw std::invalid_argument("a school model's row marks go on scanner sheets only");
    const int questions = request.questions > 0 ? request.questions : capacity(request);
    if (questions > capacity(request))
        throw std::invalid_argument("questions: the sheet holds " + std::to_string(capacity(request)));
    if (request.schoolId < 0 || request.schoolId > 999999 || request.instanceId < 0 || request.instanceId > 999999)
        throw std::invalid_argument("school and instance ids: 0 to 999999");
    if (request.dpi < 0 || request.dpi > 600) throw std::invalid_argument("dpi: 0 to 600");
    if (request.withoutQr < 0 || request.repeatCode < 0) throw std::invalid_argument("every n-th: 0 or more");

    cv::RNG rng(request.seed);
    std::vector<Plan> plans;
    const int digits = digitsOf(request);
    // Ends as 10 to the power of digits. With 4 digits the draw below runs from 1 to 9999, since
    // uniform leaves out its upper bound, and 42 is written as 0042.
    int maxNumber = 1;
    for (int i = 0; i < digits; ++i) maxNumber *= 10;
    for (int i = 0; i < request.count; ++i) {
        Plan p;
        TruthRow& t = p.row;
        t.formType = request.card == 0 ? scanner::kLayoutNumber : request.card;
        // About one question in ten stays blank; the others get a letter from the card's choices,
        // A to E when there are 5.
        for (int q = 0; q < questions; ++q)
            t.answers += rng.uniform(0, 10) == 0 ? '_' : char('A' + rng.uniform(0, choicesOf(request)));
        char number[16];
        std::snprintf(number, sizeof number, "%0*d", digits, rng.uniform(1, maxNumber));
        t.student = number;
        // With repeatCode 3 the sheets at i = 2, 5, 8 repeat the one before them. The test i > 0
        // matters for repeatCode 1, where the first sheet has no predecessor and plans.back()
        // would be invalid. The number above is drawn even for a repeat, so the random sequence
        // does not shift.
        const bool repeat = request.repeatCode > 0 && i > 0 && (i + 1) % request.repeatCode == 0;
        if (repeat) t.student = plans.back().row.student;
        if (hasBooklet(request)) t.booklet = char('A' + rng.uniform(0, 4));
        // Copied only after the repeat and the booklet are settled, so that the marks on the
        // picture match the truth row.
        SheetMarks m;
        m.answers = t.answers;
        m.student = t.student;
        m.booklet = t.booklet;
        // Each sheet renders from its own seed, so its noise and warp do not depend on how much
        // randomness other sheets used. Unsigned overflow simply wraps.
        const std::uint64_t seed = request.seed * 1000003u + std::uint64_t(i);
        const bool pencil = rng.uniform(0, 2) == 1;
        Degradations d;
        d.rotateDegrees = rng.uniform(-2.0, 2.0);
        d.perspective = rng.uniform(0.0, 0.015);
        d.noiseSigma = rng.uniform(3.0, 6.0);
        p.jpeg = rng.uniform(0, 2) == 1;
        if (request.card == 0) {
            t.session = rng.uniform(1, sheet::kSessions + 1);
            if (repeat) t.session = plans.back().row.session;
            m.session = t.session;
            m.instanceId = request.instanceId;
            p.scan.marks = m;
            p.scan.stripModel = request.stripModel;
            p.scan.dpi = rng.uniform(0, 2) == 0 ? 150 : 200;
            // Overrides the drawn value instead of skipping the draw, so a fixed resolution leaves
            // the answers and numbers of later sheets as they were.
            if (request.dpi > 0) p.scan.dpi = request.dpi;
            if (request.jpeg) p.jpeg = true;
            p.scan.seed = seed;
            p.scan.pencil = pencil;
            p.scan.degradations = d;
            // Built from the final student and session, so a repeated sheet gets the same text as
            // its predecessor. stoi drops the leading zeros: 0042 goes in as 42.
            p.scan.qrText = sheet::codeString(request.schoolId, request.instanceId, sheet::kTemplateId,
                                              std::stoi(t.student), t.session);
            p.scan.degradations.jpegQuality = p.jpeg ? 90 : 0;
            // Must come before t.code is set, so that the truth row has an empty code for a sheet
            // without one.
            if (request.withoutQr > 0 && (i + 1) % request.withoutQr == 0) p.scan.qrText.clear();
            t.code = p.scan.qrText;
        } else {
            p.camera.card = request.card;
            p.camera.marks = m;
            p.camera.seed = seed;
            p.camera.pencil = pencil;
            p.camera.degradations = d;
        }
        char stem[64];
        std::snprintf(stem, sizeof stem, "sheet_%04d_", i + 1);
        // The running number keeps names distinct even when a student repeats. Camera frames are
        // named .png whatever p.jpeg says, and writeImage picks the format by this extension.
        t.file = stem + cleanFileStem(t.student) + (p.jpeg && request.card == 0 ? ".jpg" : ".png");
        plans.push_back(p);
    }
    for (int i = 0; i < request.rejects; ++i) {
        Plan p;
        TruthRow& t = p.row;
        t.formType = request.card == 0 ? scanner::kLayoutNumber : request.card;
        t.readable = false;
        // Cycles through 1, 2, 3, so the first two rejects of a scanner folder are a small file
        // and a noise picture.
        p.junk = 1 + i % 3;
        char stem[64];
        std::snprintf(stem, sizeof stem, "reject_%04d", i + 1);
        if (p.junk == 1 && request.card == 0) {
            // A clean low-resolution scan: below the reader's file-size limit.
            p.scan.dpi = 72;
            p.scan.marks.answers = std::string(std::size_t(questions), 'A');
            t.why = "file below the size limit";
            t.file = std::string(stem) + ".png";
        } else if (p.junk == 1 || p.junk == 2) {
            t.why = "no sheet in the picture";
            t.file = std::string(stem) + ".png";
            // For camera cards kind 1 turns into noise as well, because the small file is made as
            // a scanner sheet.
            p.junk = 2;
        } else {
            t.why = "not a picture";
            t.file = std::string(stem) + ".jpg";
        }
        plans.push_back(p);
    }
    return plans;
}

} // namespace

// Drops separators, dots and non-ASCII bytes: "../7b" becomes "7b". The result has 1 to 40
// characters, with "x" standing in when nothing is left.
std::string cleanFileStem(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
        if (c < 128 && AsciiIsAlnum(static_cast<char>(c))) out += char(c);
    if (out.size() > 40) out.resize(40);
    return out.empty() ? "x" : out;
}

std::vector<TruthRow> folderTruth(const FolderRequest& request)
{
    std::vector<TruthRow> rows;
    for (const Plan& p : plan(request)) rows.push_back(p.row);
    return rows;
}

// Fields are joined without quoting, so they must hold no comma or line break. A booklet or
// session of 0 is written as an empty field.
std::string truthCsv(const std::vector<TruthRow>& rows)
{
    std::string csv = "file,form_type,booklet,student,session,answers,expected,why,code\n";
    for (const TruthRow& r : rows) {
        csv += r.file + "," + std::to_string(r.formType) + "," + (r.booklet ? std::string(1, r.booklet) : "") + "," +
               r.student + "," + (r.session ? std::to_string(r.session) : "") + "," + r.answers + "," +
               (r.readable ? "readable" : "must-be-rejected") + "," + r.why + "," + r.code + "\n";
    }
    return csv;
}

// The student must be empty or start with digits, since stoi throws otherwise; an empty one is
// written as 0000.
std::string opticalLine(const TruthRow& row, int schoolId, int instanceId)
{
    char head[32];
    std::snprintf(head, sizeof head, "%06d%06d%02d%04d", schoolId, instanceId, sheet::kTemplateId,
                  row.student.empty() ? 0 : std::stoi(row.student));
    std::string line = head;
    line += ' ';
    line += row.booklet ? row.booklet : ' ';
    std::string answers = row.answers;
    for (char& c : answers)
        if (c == '_') c = ' ';
    // Rounds up to whole sections: 45 answers become (45 + 19) / 20 * 20 = 60 characters, while 40
    // stay 40.
    answers.resize((answers.size() + 19) / 20 * 20, ' ');
    return line + answers;
}

// The whole plan is checked before the folder is created, so a request that plan() refuses leaves
// nothing on disk.
std::vector<std::filesystem::path> writeScanFolder(const std::filesystem::path& folder, const FolderRequest& request)
{
    const std::vector<Plan> plans = plan(request);
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> written;
    std::vector<TruthRow> rows;
    std::string optic;
    for (const Plan& p : plans) {
        const std::filesystem::path path = folder / p.row.file;
        if (p.junk == 0 && request.card == 0) {
            writeScan(path, p.scan);
            optic += opticalLine(p.row, request.schoolId, request.instanceId) + "\r\n";
        } else if (p.junk == 0) {
            writeCameraFrame(path, p.camera);
        } else if (p.junk == 1) {
            writeScan(path, p.scan);
        } else if (p.junk == 2) {
            cv::Mat noise(480, 640, CV_8UC1);
            // The count of files written so far gives each noise picture its own seed.
            cv::RNG rng(request.seed + std::uint64_t(written.size()));
            rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
            writeImage(path, noise, 0);
        } else {
            writeFile(path, "this file is not a picture\n");
        }
        written.push_back(path);
        rows.push_back(p.row);
    }
    written.push_back(folder / "truth.csv");
    writeFile(written.back(), truthCsv(rows));
    // Only real scanner sheets added lines to optic; with rejects alone the file is still written,
    // but empty.
    if (request.card == 0) {
        written.push_back(folder / "optic.txt");
        writeFile(written.back(), optic);
    }
    return written;
}

} // namespace zembrik::sheetgen
