/*
 * Turns an argument list into one request for the sheet and card writers and prints the paths they
 * wrote. runSheetgen answers an empty list and the help words itself and passes the rest to run,
 * which picks the command by args[0]. There parseOptions sorts the words into an Options, from
 * which the typed readers fill the request, checking values as they go. Nothing is shared between
 * calls; a problem travels up as an exception, and its type decides the exit code in runSheetgen.
 */
#include "sheetgen/sheetgen_cli.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>

#include "sheetgen/camera_renderer.h"
#include "sheetgen/scan_folder.h"
#include "sheetgen/scan_request.h"

namespace zembrik::sheetgen {

namespace {

// One text serves both the help command and the call without arguments. parseOptions does not
// consult it: the accepted names stand in the sets passed by run, so a new option has to be added
// in both places.
constexpr const char* kUsage =
    "usage: zembrik-sheetgen <command> [options]\n"
    "\n"
    "commands:\n"
    "  templates --out DIR   write DIR/templates/templeyt.tmt and DIR/db/GenericTemplatesData.xml\n"
    "  forms --out DIR       write the blank form pictures (300 and 72 dpi)\n"
    "  myforms --out DIR     write the my-forms pictures and the blank Empty.bmp pictures below DIR\n"
    "  scan [options] --out FILE     filled-in scanner sheet (.png, .jpg)\n"
    "  camera [options] --out FILE   640x480 camera frame of a filled-in camera card\n"
    "  card --card CODE --out FILE   the blank camera card of a form-type code at 300 dpi\n"
    "  folder [options] --out DIR    N filled-in scans (or camera frames with --card) from a seed,\n"
    "                     with DIR/truth.csv (file, form type, booklet, student, session, answers,\n"
    "                     readable or must-be-rejected), a few files the reader must reject, and\n"
    "                     DIR/optic.txt, the same sheets as optical-reader lines\n"
    "    --count N        filled-in sheets, default 10     --rejects N  files to reject, default 2\n"
    "    --questions N    questions answered, default all  --card CODE  camera frames of that card\n"
    "    --school N --instance N   ids in the QR codes and optical lines, default 1\n"
    "    --model D|@|:|<  scanner sheets with that form type's row timing marks\n"
    "    --dpi N          scanner sheets at N dpi (default 150 or 200 per sheet)   --jpeg  all as JPEG\n"
    "    --without-qr N   every N-th sheet without its QR code (its code comes from the marks)\n"
    "    --repeat-code N  every N-th sheet with the previous sheet's student and session (same code)\n"
    "\n"
    "marks (scan and camera):\n"
    "  --answers TEXT     one character per question: A-E, or _ - or space for none\n"
    "  --student DIGITS   student number (4 digits on the sheet, 3 on the card; leading zeros added)\n"
    "  --booklet A-D      booklet (scan, and cards with a booklet field)\n"
    "  --card CODE        form-type code of the camera card, default 66 (camera and card)\n"
    "  --session 1-6      session (scan only)\n"
    "  --name TEXT        name in capitals, up to 11 letters of the Turkish alphabet (scan only)\n"
    "  --instance N       exam instance id marked in the exam-code area (scan only)\n"
    "  --form-id N        form id marked next to it, default 50 (scan only, with --instance)\n"
    "  --pencil           lighter, uneven pencil marks\n"
    "picture (scan and camera):\n"
    "  --dpi N            150 or 300 (any of 50-600), default 300 (scan only)\n"
    "  --qr TEXT          print a QR code carrying TEXT (scan only)\n"
    "  --qr-code          print a QR code with the code string of --school (default 1), --instance\n"
    "                     (default 0), --form-id, --student and --session (scan only)\n"
    "  --school N         school id of --qr-code\n"
    "  --missing-corner N leave out corner square N (1 top-left, 2 top-right, 3 bottom-left,\n"
    "                     4 bottom-right; scan only)\n"
    "  --corners KIND     marks (four small discs, default), top (the two top discs and the\n"
    "                     timing frame), frame (the timing frame alone) or squares (corner\n"
    "                     squares, the print moved to where the reader then puts the grid)\n"
    "  --upside-down      the page fed in turned by half a turn (scan only)\n"
    "  --model D|@|:|<    the sheet with the row timing marks of that form type down its left\n"
    "                     edge, as the school models 'D' and '@' print it (scan only)\n"
    "  --seed N           seed of every random choice, default 1\n"
    "  --noise SIGMA      Gaussian noise in grey levels; scans default to 3, the grain of paper\n"
    "  --blur SIGMA       Gaussian blur in output pixels\n"
    "  --rotate DEGREES   turn the sheet, -10 to 10\n"
    "  --perspective F    move each corner by up to F of the shorter side, 0 to 0.1\n"
    "  --jpeg-quality Q   JPEG quality 1-100\n"
    "\n"
    "A scan without a QR code is read only when its exam code is marked (--instance).\n"
    "The reader files away scans below its size limit (110 KiB by default) unread: with the\n"
    "default grain every scan is larger; a scan written below the limit (--noise 0, or a low\n"
    "--jpeg-quality) gets a warning.\n";

// Applied by the scan command alone, and only when --noise is absent; camera frames start from 0.
constexpr double kPaperNoise = 3.0;
// 110 * 1024 = 112640 bytes. The comparison in run is strict, so a file of exactly that size gets
// no warning. The warning and the usage text spell out 110 themselves and must change along with
// this.
constexpr std::uintmax_t kReaderSizeLimit = std::uintmax_t{110} * 1024;

// Marks a mistake in the command line, as opposed to a failure while working. Being a
// runtime_error, it would also match the std::exception handler in runSheetgen, so its own handler
// has to come first there.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns the form-type code, which is the character's own value: "D" gives 68 and "@" gives 64.
// Whole strings are compared, so an empty or longer text is refused before m[0] is read.
int stripModelOption(const std::string& m)
{
    if (m != "D" && m != "@" && m != ":" && m != "<") throw UsageError("--model: D, @, : or <");
    return m[0];
}

// Keys keep their leading dashes, as in "--out". An option that was not given has no entry, which
// is how the readers tell an absent value from one that equals the default.
struct Options {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
};

// Starts at 1 because args[0] is the command, so args must not be empty. The word after a valued
// option is taken as it stands, which lets "--rotate -5" through; a leading dash has no meaning of
// its own. Repeating a flag changes nothing, while repeating a valued option is an error. Missing
// options are not noticed here but when a command calls required.
Options parseOptions(const std::vector<std::string>& args, const std::set<std::string>& valued,
                     const std::set<std::string>& flagNames)
{
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (flagNames.count(a)) {
            o.flags.insert(a);
        } else if (valued.count(a)) {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            if (o.values.count(a)) throw UsageError(a + " given twice");
            // The increment steps over the value, so the loop does not go on to read it as an
            // option name.
            o.values[a] = args[++i];
        } else {
            throw UsageError("unknown option for " + args[0] + ": " + a);
        }
    }
    return o;
}

// The type sets the accepted range: "-1" fails for the unsigned seed, and a number too large for
// int fails for int. The whole text has to be used up, so "12x" is refused because parsing stops
// at the x, before the end. Leading spaces and a plus sign are refused too.
template <typename T>
T parseNumber(const std::string& option, const std::string& text)
{
    T v{};
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (text.empty() || r.ec != std::errc() || r.ptr != end)
        throw UsageError(option + ": not a number: '" + text + "'");
    return v;
}

std::string required(const Options& o, const std::string& name)
{
    const auto it = o.values.find(name);
    if (it == o.values.end()) throw UsageError(name + " is required");
    return it->second;
}

// The fallback stands in only for an absent option; a value that is present but malformed throws
// instead of falling back. Callers name T explicitly, so the fallback converts to it, as the 0 for
// a double --dpi does.
template <typename T>
T optionalNumber(const Options& o, const std::string& name, T fallback)
{
    const auto it = o.values.find(name);
    return it == o.values.end() ? fallback : parseNumber<T>(name, it->second);
}

// Serves both scan and camera. The camera command does not accept --session, --instance or
// --form-id, so parseOptions has refused them before this runs and the lookups below yield their
// defaults.
SheetMarks readMarks(const Options& o)
{
    SheetMarks m;
    if (o.values.count("--answers")) m.answers = o.values.at("--answers");
    if (o.values.count("--student")) m.student = o.values.at("--student");
    if (o.values.count("--booklet")) {
        const std::string b = o.values.at("--booklet");
        if (b.size() != 1) throw UsageError("--booklet: one letter A-D");
        m.booklet = b[0];
    }
    // 0 stands for no session, so a typed "--session 0" would look the same as leaving the option
    // out; the check below refuses it by asking whether the option was given.
    m.session = optionalNumber<int>(o, "--session", 0);
    if (o.values.count("--session") && m.session == 0)
        throw UsageError("--session: 1 to " + std::to_string(sheet::kSessions));
    // -1 stands for not given, which keeps an explicit 0 distinct from it.
    m.instanceId = optionalNumber<int>(o, "--instance", -1);
    m.formId = optionalNumber<int>(o, "--form-id", sheet::kTemplateId);
    return m;
}

// With no options every value is 0. For the JPEG quality 0 means not given, so an explicit value
// below 1 is refused. The scan command replaces the noise afterwards if --noise was absent.
Degradations readDegradations(const Options& o)
{
    Degradations d;
    d.noiseSigma = optionalNumber<double>(o, "--noise", 0.0);
    d.blurSigma = optionalNumber<double>(o, "--blur", 0.0);
    d.rotateDegrees = optionalNumber<double>(o, "--rotate", 0.0);
    d.perspective = optionalNumber<double>(o, "--perspective", 0.0);
    d.jpegQuality = optionalNumber<int>(o, "--jpeg-quality", 0);
    if (o.values.count("--jpeg-quality") && d.jpegQuality < 1) throw UsageError("--jpeg-quality: 1 to 100");
    return d;
}

// The options scan and camera have in common. Each command copies the set and adds its own, so a
// name added here is accepted by both and has to be read by both.
const std::set<std::string> kPictureOptions{"--answers", "--student",     "--seed",         "--noise", "--blur",
                                            "--rotate",  "--perspective", "--jpeg-quality", "--out"};

// Left alone, the out_of_range would reach the general handler in runSheetgen and end with code 1.
// As a UsageError it ends with code 2 and the hint to the help text.
const CameraCard& cameraCardFor(int code)
{
    try {
        return cameraCard(code);
    } catch (const std::out_of_range&) {
        throw UsageError("--card: no camera card with code " + std::to_string(code));
    }
}

// Needs at least the command in args. Each branch parses its options before it writes anything, so
// an unknown or repeated option leaves no files behind. Errors are thrown, not returned.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const std::string& command = args[0];
    if (command == "templates" || command == "forms" || command == "myforms") {
        const Options o = parseOptions(args, {"--out"}, {});
        const std::filesystem::path folder = required(o, "--out");
        const auto written = command == "templates" ? writeTemplateFiles(folder)
                             : command == "forms"   ? writeFormFiles(folder)
                                                    : writeMyFormFiles(folder);
        for (const auto& p : written) out << p.string() << "\n";
        return 0;
    }
    if (command == "scan") {
        std::set<std::string> valued = kPictureOptions;
        valued.insert({"--booklet", "--session", "--instance", "--form-id", "--dpi", "--qr", "--school",
                       "--missing-corner", "--corners", "--name", "--model"});
        const Options o = parseOptions(args, valued, {"--pencil", "--qr-code", "--upside-down"});
        ScanRequest r;
        r.marks = readMarks(o);
        r.dpi = optionalNumber<double>(o, "--dpi", 300.0);
        r.seed = optionalNumber<std::uint64_t>(o, "--seed", 1);
        if (o.values.count("--qr")) r.qrText = o.values.at("--qr");
        if (o.values.count("--qr") && r.qrText.empty()) throw UsageError("--qr: the text is empty");
        if (o.flags.count("--qr-code")) {
            if (o.values.count("--qr")) throw UsageError("--qr and --qr-code exclude each other");
            // Runs before std::stoi because the student number is still the raw text from the
            // command line. An empty number counts as 0, and leading zeros drop out: "0042"
            // becomes 42.
            validateMarks(r.marks, sheet::kQuestionCount, sheet::kStudentDigits);
            const int student = r.marks.student.empty() ? 0 : std::stoi(r.marks.student);
            // An instance that was not given is -1 in the marks and goes into the code string as
            // 0. The marks themselves keep the -1.
            r.qrText = sheet::codeString(optionalNumber<int>(o, "--school", 1), std::max(r.marks.instanceId, 0),
                                         r.marks.formId, student, r.marks.session);
        } else if (o.values.count("--school")) {
            // The school id is used only to build the code string, so without --qr-code it would
            // be ignored silently.
            throw UsageError("--school goes with --qr-code");
        }
        r.pencil = o.flags.count("--pencil") > 0;
        r.upsideDown = o.flags.count("--upside-down") > 0;
        if (o.values.count("--model")) r.stripModel = stripModelOption(o.values.at("--model"));
        // Read here and not in readMarks, since camera does not take a name.
        if (o.values.count("--name")) r.marks.name = o.values.at("--name");
        if (o.values.count("--corners")) {
            const std::string& c = o.values.at("--corners");
            if (c == "marks")
                r.landmarks = Landmarks::SmallMarks;
            else if (c == "top")
                r.landmarks = Landmarks::TopMarks;
            else if (c == "frame")
                r.landmarks = Landmarks::FrameOnly;
            else if (c == "squares")
                r.landmarks = Landmarks::CornerSquares;
            else
                throw UsageError("--corners: marks, top, frame or squares");
        }
        // 0 means that no corner is left out, so an explicit 0 is refused, as with --session.
        r.missingCorner = optionalNumber<int>(o, "--missing-corner", 0);
        if (o.values.count("--missing-corner") && r.missingCorner == 0) throw UsageError("--missing-corner: 1 to 4");
        r.degradations = readDegradations(o);
        // Asks whether the option was given, not whether sigma is 0: "--noise 0" must stay without
        // grain, and readDegradations returns 0 in both cases.
        if (!o.values.count("--noise")) r.degradations.noiseSigma = kPaperNoise;
        const std::filesystem::path path = required(o, "--out");
        writeScan(path, r);
        out << path.string() << "\n";
        // Measured on the finished file, since the size depends on the picture's content and
        // encoding. A small file is still a success: the path goes to out, the warning to err, and
        // the exit code stays 0. The size is rounded down, so 100000 bytes are shown as 97 KiB.
        const std::uintmax_t size = std::filesystem::file_size(path);
        if (size < kReaderSizeLimit)
            err << "zembrik-sheetgen: warning: " << path.string() << " has " << size / 1024
                << " KiB, below the reader's 110 KiB limit: the reader would file it away unread\n";
        return 0;
    }
    if (command == "folder") {
        const Options o = parseOptions(args,
                                       {"--count", "--rejects", "--questions", "--card", "--seed", "--school",
                                        "--instance", "--out", "--model", "--dpi", "--without-qr", "--repeat-code"},
                                       {"--jpeg"});
        FolderRequest f;
        f.count = optionalNumber<int>(o, "--count", 10);
        f.rejects = optionalNumber<int>(o, "--rejects", 2);
        // For this and the other options that default to 0 here, an explicit 0 is the same as
        // leaving the option out; unlike scan, this command does not refuse it.
        f.questions = optionalNumber<int>(o, "--questions", 0);
        f.card = optionalNumber<int>(o, "--card", 0);
        f.seed = optionalNumber<std::uint64_t>(o, "--seed", 1);
        f.schoolId = optionalNumber<int>(o, "--school", 1);
        f.instanceId = optionalNumber<int>(o, "--instance", 1);
        if (o.values.count("--model")) f.stripModel = stripModelOption(o.values.at("--model"));
        f.dpi = optionalNumber<double>(o, "--dpi", 0);
        f.jpeg = o.flags.count("--jpeg") > 0;
        f.withoutQr = optionalNumber<int>(o, "--without-qr", 0);
        f.repeatCode = optionalNumber<int>(o, "--repeat-code", 0);
        // The call finishes before the loop begins, so paths are printed only once the whole
        // folder is written; if it throws, none are printed.
        for (const auto& p : writeScanFolder(required(o, "--out"), f)) out << p.string() << "\n";
        return 0;
    }
    if (command == "card") {
        const Options o = parseOptions(args, {"--card", "--out"}, {});
        const int code = parseNumber<int>("--card", required(o, "--card"));
        const std::filesystem::path path = required(o, "--out");
        // The code kLayoutNumber has a renderer of its own and is never looked up with
        // cameraCardFor. Any other code is looked up before writeImage is entered, so an unknown
        // one writes no file.
        writeImage(path, code == camera::kLayoutNumber ? renderCameraCardPage() : renderCardPage(cameraCardFor(code)),
                   0);
        out << path.string() << "\n";
        return 0;
    }
    if (command == "camera") {
        std::set<std::string> valued = kPictureOptions;
        valued.insert({"--card", "--booklet"});
        const Options o = parseOptions(args, valued, {"--pencil"});
        CameraRequest r;
        r.card = optionalNumber<int>(o, "--card", camera::kLayoutNumber);
        r.marks = readMarks(o);
        r.seed = optionalNumber<std::uint64_t>(o, "--seed", 1);
        r.pencil = o.flags.count("--pencil") > 0;
        // No paper grain is added here: without --noise a camera frame keeps a sigma of 0.
        r.degradations = readDegradations(o);
        const std::filesystem::path path = required(o, "--out");
        writeCameraFrame(path, r);
        out << path.string() << "\n";
        return 0;
    }
    throw UsageError("unknown command: " + command);
}

} // namespace

int runSheetgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    // Recognised only as the first word. In "scan --help" the word reaches parseOptions, which
    // reports it as an unknown option.
    if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        out << kUsage;
        return 0;
    }
    try {
        return run(args, out, err);
    } catch (const UsageError& e) {
        err << "zembrik-sheetgen: " << e.what() << "\n(run 'zembrik-sheetgen help' for the options)\n";
        return 2;
    } catch (const std::invalid_argument& e) {
        err << "zembrik-sheetgen: " << e.what() << "\n";
        // An invalid_argument thrown by the called code also counts as bad arguments, but without
        // the hint to the help text. It is a logic_error, so the UsageError handler above does not
        // catch it.
        return 2;
    } catch (const std::exception& e) {
        err << "zembrik-sheetgen: " << e.what() << "\n";
        // Reached by whatever the two narrower handlers let pass, such as a file_size error; this
        // handler has to stay last.
        return 1;
    }
}

} // namespace zembrik::sheetgen
