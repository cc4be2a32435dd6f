/*
 * Builds reproducible lists of scan requests from a seed, writes them out as JPEGs and compares
 * what the engine reads with what was marked. The case builders just fill in ScanCase values; the
 * picture is made when readCase or readCode writes it and passes the file to the engine. Within a
 * builder the draws come from one generator in a fixed order, so adding, dropping or moving a draw
 * changes the cases after it for the same seed. The engine keeps the fields of its last read, and
 * they are compared before the next file goes in.
 */
#include "scan_accuracy.h"

#include "sheetgen/sheet_geometry.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace fs = std::filesystem;

namespace zembrik::test {

namespace {

constexpr int kQuestions = 120;

// Draws a filled-in sheet. Both ends of each range are included: choice 5 leaves a question blank
// ('_') and 0 to 4 mark A to E; booklet 0 means none and 1 to 4 give A to D; session 0 means none.
// The student number is built digit by digit, so it has four characters, leading zeros included.
// `everyQuestion` fixes the length at 120 and skips the draw for it, but a question can still come
// out blank.
sheetgen::SheetMarks randomMarks(std::mt19937_64& rng, bool everyQuestion = false)
{
    sheetgen::SheetMarks m;
    std::uniform_int_distribution<int> choice(0, 5), digit(0, 9), booklet(0, 4), session(0, 4);
    const int questions = everyQuestion ? kQuestions : std::uniform_int_distribution<int>(1, kQuestions)(rng);
    for (int q = 0; q < questions; ++q) {
        const int c = choice(rng);
        m.answers += c == 5 ? '_' : static_cast<char>('A' + c);
    }
    for (int i = 0; i < 4; ++i) m.student += static_cast<char>('0' + digit(rng));
    const int b = booklet(rng);
    m.booklet = b == 0 ? 0 : static_cast<char>('A' + b - 1);
    m.session = session(rng);
    m.instanceId = std::uniform_int_distribution<int>(1, 999999)(rng);
    return m;
}

} // namespace

std::vector<ScanCase> accuracyCases(int count, std::uint64_t seed, double maxRotation)
{
    std::mt19937_64 rng(seed);
    std::vector<ScanCase> cases;
    const sheetgen::Landmarks layouts[] = {sheetgen::Landmarks::SmallMarks, sheetgen::Landmarks::TopMarks,
                                           sheetgen::Landmarks::FrameOnly, sheetgen::Landmarks::CornerSquares};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        ScanCase c;
        sheetgen::ScanRequest& r = c.request;
        r.marks = randomMarks(rng);
        r.seed = rng();
        r.dpi = unit(rng) < 0.5 ? 150 : 300;
        // Half of the sheets get a QR code that repeats their marks; on the others qrText stays
        // empty. std::stoi cannot throw here, since randomMarks gives four digits, and it reads
        // "0042" as 42.
        if (unit(rng) < 0.5)
            r.qrText = sheetgen::sheet::codeString(1, r.marks.instanceId, sheetgen::sheet::kTemplateId,
                                                   std::stoi(r.marks.student), r.marks.session);
        r.degradations.jpegQuality = 90;
        // The first 16 cases are clean, four of each layout. After that unit * 9 gives 0 to 8: 0
        // is clean again, 1 to 7 are single spoils, and 8 falls to the default, the mixed one.
        const int kind = i < 16 ? 0 : static_cast<int>(unit(rng) * 9);
        r.landmarks = layouts[i % 4];
        switch (kind) {
        case 0:
            c.kind = "clean";
            break;
        case 1:
            c.kind = "noise";
            r.degradations.noiseSigma = 4 + 6 * unit(rng);
            break;
        case 2:
            c.kind = "blur";
            r.degradations.blurSigma = 0.5 + unit(rng);
            break;
        case 3:
            c.kind = "rotation";
            // Maps a draw from 0..1 onto -maxRotation..maxRotation: with a limit of 2 degrees,
            // 0.25 becomes -1 degree.
            r.degradations.rotateDegrees = (2 * unit(rng) - 1) * maxRotation;
            break;
        case 4:
            c.kind = "perspective";
            r.degradations.perspective = 0.015 * unit(rng);
            break;
        case 5:
            c.kind = "pencil";
            r.pencil = true;
            break;
        case 6:
            c.kind = "jpeg50";
            r.degradations.jpegQuality = 50;
            break;
        case 7:
            c.kind = "missing corner";
            r.missingCorner = 1 + static_cast<int>(unit(rng) * 4);
            // Replaces the layout that i % 4 gave, so a corner from 1 to 4 is left out of
            // SmallMarks or CornerSquares sheets alone.
            r.landmarks = unit(rng) < 0.5 ? sheetgen::Landmarks::SmallMarks : sheetgen::Landmarks::CornerSquares;
            r.degradations.rotateDegrees = (2 * unit(rng) - 1) * maxRotation;
            break;
        default:
            c.kind = "mixed";
            r.degradations.noiseSigma = 4 * unit(rng);
            r.degradations.blurSigma = unit(rng);
            r.degradations.rotateDegrees = (2 * unit(rng) - 1) * maxRotation;
            r.degradations.perspective = 0.01 * unit(rng);
            r.pencil = unit(rng) < 0.5;
            r.degradations.jpegQuality = 50;
            break;
        }
        // About one sheet in ten after the clean ones is fed upside down on top of its spoil. The
        // kind does not mention it, so look at the request when such a case fails.
        if (i >= 16 && unit(rng) < 0.1) r.upsideDown = true;
        cases.push_back(c);
    }
    return cases;
}

std::vector<ScanCase> noisyCases(int count, double dpi, std::uint64_t seed, bool skewed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<ScanCase> cases;
    for (int i = 0; i < count; ++i) {
        ScanCase c;
        c.kind = "noise";
        sheetgen::ScanRequest& r = c.request;
        r.marks = randomMarks(rng);
        r.seed = rng();
        r.dpi = dpi;
        r.degradations.noiseSigma = 4 + 6 * unit(rng);
        // The turn is drawn even when it is not used. The same seed therefore gives the same marks
        // and grain with and without `skewed`, and the two lists can be compared sheet by sheet.
        const double turn = 2 * unit(rng) - 1;
        r.degradations.rotateDegrees = skewed ? turn : 0;
        r.degradations.jpegQuality = 90;
        cases.push_back(c);
    }
    return cases;
}

std::vector<ScanCase> modelSpoilCases(int stripModel, int perSpoil, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    // stripModel is a character code: 64 gives "model @", and a kind then reads "model @ missing
    // corner 1".
    const std::string model = stripModel == 0 ? std::string("sheet") : std::string("model ") + char(stripModel);
    const struct {
        const char* name;
        int missingCorner;
        sheetgen::Landmarks landmarks;
        double perspective;
    } spoils[] = {{"missing corner 1", 1, sheetgen::Landmarks::SmallMarks, 0},
                  {"missing corner 2", 2, sheetgen::Landmarks::SmallMarks, 0},
                  {"missing corner 3", 3, sheetgen::Landmarks::SmallMarks, 0},
                  {"missing corner 4", 4, sheetgen::Landmarks::SmallMarks, 0},
                  {"corners top", 0, sheetgen::Landmarks::TopMarks, 0},
                  {"corners frame", 0, sheetgen::Landmarks::FrameOnly, 0},
                  {"perspective", 0, sheetgen::Landmarks::SmallMarks, 0.015}};
    std::vector<ScanCase> cases;
    // Six spoils with perSpoil sheets each and the perspective with three times that make 9 *
    // perSpoil cases, grouped by spoil.
    for (const auto& spoil : spoils)
        // The perspective, drawn anew for each sheet, three times as often.
        for (int i = 0; i < (spoil.perspective > 0 ? 3 : 1) * perSpoil; ++i) {
            ScanCase c;
            sheetgen::ScanRequest& r = c.request;
            r.marks = randomMarks(rng, true);
            r.seed = rng();
            r.dpi = 150;
            r.stripModel = stripModel;
            r.qrText = sheetgen::sheet::codeString(1, r.marks.instanceId, sheetgen::sheet::kTemplateId,
                                                   std::stoi(r.marks.student), r.marks.session);
            r.degradations.jpegQuality = 95;
            r.missingCorner = spoil.missingCorner;
            r.landmarks = spoil.landmarks;
            r.degradations.perspective = spoil.perspective;
            c.kind = model + " " + spoil.name;
            cases.push_back(c);
        }
    return cases;
}

void openSizeGate(engine::EvaluateScannerTrack& engine)
{
    // `settings` and `info` are local copies, so the changed limit has to travel back through both
    // setInfo and setSettings before the engine sees it. The other settings keep their values.
    engine::AdjustmentSettings settings = engine.getSettings();
    ADJUSTMENT_INFO info = settings.info();
    info.scannerFileK = 0;
    settings.setInfo(&info);
    engine.setSettings(settings);
}

void prepareWorkFolder(const fs::path& data)
{
    // The targets are relative, so the caller has to be in the engine's working folder already,
    // and a relative `data` is resolved from there too. Overwriting lets the same folder be
    // prepared again; a missing source file throws.
    fs::create_directories("templates");
    fs::create_directories("db");
    fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt", fs::copy_options::overwrite_existing);
    fs::copy_file(data / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml",
                  fs::copy_options::overwrite_existing);
}

Outcome readCase(engine::EvaluateScannerTrack& engine, const fs::path& folder, const ScanCase& c, int index,
                 std::string& why)
{
    fs::create_directories(folder);
    const fs::path file = folder / ("sheet" + std::to_string(index) + ".jpg");
    sheetgen::writeScan(file, c.request);
    std::string output, barcode;
    const int result = engine.evaluateFile(file.string(), output, barcode);
    // A refused file is Rejected whatever fields the engine holds, so a refusal is never counted
    // as a misreading.
    if (result != 0) {
        why = "result " + std::to_string(result);
        return Outcome::Rejected;
    }
    const sheetgen::SheetMarks& m = c.request.marks;
    std::string answers = m.answers;
    for (char& ch : answers)
        if (ch < 'A' || ch > 'E') ch = ' ';
    // Both strings are brought to 120 characters before they are compared, so unmarked questions
    // at the end count as blanks: "A_C" becomes "A C" and 117 spaces.
    answers.resize(kQuestions, ' ');
    std::string parsed = engine.parsedAnswersString();
    parsed.resize(kQuestions, ' ');
    char instance[16];
    // The sheet's instance and form as eight digits: instance 42 with form 1 gives "00004201". It
    // is compared with the last eight characters of the exam code, whatever stands before them.
    std::snprintf(instance, sizeof instance, "%06d%02d", m.instanceId, m.formId);
    const std::string& code = engine.getExamCodeField();
    const std::string exam = code.size() >= 8 ? code.substr(code.size() - 8) : code;
    // The engine's raw booklet field holds 'b' for an unmarked booklet, so that is what a sheet
    // without one should read as.
    const char booklet = m.booklet ? m.booklet : 'b';
    const std::string session = m.session ? std::to_string(m.session) : std::string();
    // The verdict below rests on `why` being empty, so text left from an earlier case would turn a
    // right sheet into a wrong one. Mismatches are appended, so one message lists all fields that
    // differ.
    why.clear();
    if (parsed != answers) why += " answers [" + parsed + "] want [" + answers + "]";
    if (engine.getNumberField() != m.student) why += " number " + engine.getNumberField();
    if (engine.getSetField() != std::string(1, booklet)) why += " booklet " + engine.getSetField();
    if (exam != instance) why += " exam " + exam;
    const std::string& readSession = engine.getSessionField();
    // An unmarked session has to read as exactly one character that is not a digit; an empty field
    // counts as wrong.
    const bool sessionRight =
        m.session ? readSession == session : readSession.size() == 1 && (readSession[0] < '0' || readSession[0] > '9');
    if (!sessionRight) why += " session [" + readSession + "]";
    return why.empty() ? Outcome::Right : Outcome::Wrong;
}

std::vector<ScanCase> symbologyCases(int count, std::uint64_t seed)
{
    using sheetgen::Symbology;
    const struct {
        Symbology symbology;
        const char* name;
    } symbologies[] = {{Symbology::Code128, "code128"},
                       {Symbology::Ean13, "ean13"},
                       {Symbology::DataMatrix, "datamatrix"},
                       {Symbology::Pdf417, "pdf417"}};
    // Places on the upright 300-dpi page where the longest code fits turned
    // either way: the QR code's own place, right of the middle, and low on
    // the page.
    const struct {
        sheetgen::PagePoint centre;
        const char* name;
    } places[] = {{{480, 1020}, "qr-place"}, {{2000, 1800}, "middle-right"}, {{1240, 3100}, "low"}};
    const std::string code = sheetgen::sheet::codeString(123456, 4321, sheetgen::sheet::kTemplateId, 4071, 1);
    // 4 symbologies, 3 places, 4 turns, 2 page directions, 2 polarities and 2 resolutions make 384
    // cases. The symbology changes slowest and the resolution fastest, so index 33 is code128 at
    // middle-right, unturned, page up, plain, 300 dpi. Nothing here is drawn; the seed affects
    // just the picking below.
    std::vector<ScanCase> all;
    for (const auto& s : symbologies)
        for (const auto& p : places)
            for (int turns = 0; turns < 4; ++turns)
                for (const bool pageDown : {false, true})
                    for (const bool inverted : {false, true})
                        for (const double dpi : {150.0, 300.0}) {
                            ScanCase c;
                            sheetgen::ScanRequest& r = c.request;
                            r.marks.answers = "ABCDEABCDE";
                            r.marks.student = "4071";
                            r.dpi = dpi;
                            r.upsideDown = pageDown;
                            r.degradations.jpegQuality = 90;
                            r.degradations.rotateDegrees = 0.4;
                            r.degradations.noiseSigma = 2;
                            r.code.symbology = s.symbology;
                            // EAN-13 holds exactly 13 digits, the last a check digit, so it cannot
                            // carry the sheet's longer code string and gets a number of its own.
                            r.code.text = s.symbology == Symbology::Ean13 ? "4006381333931" : code;
                            r.code.centre = p.centre;
                            r.code.quarterTurns = turns;
                            r.code.inverted = inverted;
                            char kind[96];
                            std::snprintf(kind, sizeof kind, "%s %s turn%d %s %s %.0fdpi", s.name, p.name, turns * 90,
                                          pageDown ? "page-down" : "page-up", inverted ? "inverted" : "plain", dpi);
                            c.kind = kind;
                            all.push_back(c);
                        }
    if (count <= 0 || count >= static_cast<int>(all.size())) return all;
    std::mt19937_64 rng(seed);
    // Picks without repeats by shuffling the indices and keeping the first `count`. Sorting them
    // again restores the list's order: 200, 7, 31 becomes 7, 31, 200.
    std::vector<std::size_t> order(all.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    order.resize(static_cast<std::size_t>(count));
    std::sort(order.begin(), order.end());
    std::vector<ScanCase> picked;
    picked.reserve(order.size());
    for (const std::size_t i : order) picked.push_back(all[i]);
    return picked;
}

CodeRead readCode(engine::EvaluateScannerTrack& engine, const fs::path& folder, const ScanCase& c, int index)
{
    fs::create_directories(folder);
    const fs::path file = folder / ("code" + std::to_string(index) + ".jpg");
    sheetgen::writeScan(file, c.request);
    std::string output, barcode;
    // The result is left aside on purpose: the code's text is what counts here, whether or not the
    // sheet as a whole is accepted. The upside-down flag has to be fetched before the engine reads
    // another file.
    engine.evaluateFile(file.string(), output, barcode);
    return {barcode, engine.getBarcode().isUpsideDown()};
}

} // namespace zembrik::test
