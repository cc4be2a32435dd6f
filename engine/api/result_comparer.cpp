/*
 * Pairs the lines of two result files by their leading code, writes the pairs that differ to two
 * text files and copies the matching pictures beside them. Each side may be given as a file or as
 * a folder to search; the constructor settles which, and compare() works from the paths it stored.
 * runComparison drives the whole path: it checks the inputs and the output folder first, because
 * compare() answers 0 for an unusable input as well as for no difference, and afterwards starts
 * the external programs on what was written.
 */
#include "result_comparer.h"

#include "analysis/file_utils.h"
#include "common/atomic_file.h"

#include <spawn.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <set>

extern char** environ;

namespace fs = std::filesystem;

namespace zembrik::engine {

namespace {

// Lines and picture file names are both cut to this length, which is what lets a line find its
// picture. Shorter lines and shorter names are left out.
constexpr std::size_t kCodeLength = 19;
constexpr std::size_t kComparedWithoutName = 140;

// Regular files of a folder in name order; none when it cannot be listed.
std::vector<fs::path> filesOf(const std::string& folder)
{
    // Sorting makes the callers independent of the order in which the file system lists entries. A
    // listing error ends the loop, and the files found so far are kept.
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Splits an A or B text into its result file and its folder.
void resolveSide(const std::string& text, std::string& resultFile, std::string& folder)
{
    // With "results/A.txt" the folder becomes "results"; a bare "A.txt" has no parent path, so "."
    // stands in and later joins such as folder + "/web/" stay relative instead of starting at the
    // root.
    if (text.find(".txt") != std::string::npos) {
        resultFile = text;
        const fs::path parent = fs::path(text).parent_path();
        folder = parent.empty() ? fs::path(".").string() : parent.string();
    } else {
        folder = text;
        resultFile = findResultFile(folder);
    }
}

std::vector<std::string> linesOf(const std::string& path)
{
    std::vector<std::string> lines;
    // Binary mode with getline strips only the "\n", so a "\r" before it stays part of the line
    // and counts in a comparison of whole lines.
    std::ifstream in(path, std::ios::binary);
    // "# " lines are the job's notes on files set aside, not sheets.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("# ", 0) != 0) lines.push_back(line);
    return lines;
}

std::string environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset and gives the fallback.
    return value && *value ? value : fallback;
}

} // namespace

std::string findResultFile(const std::string& folder)
{
    if (!pathExistsUtf8(folder)) return {};
    for (const fs::path& file : filesOf(folder)) {
        const std::string name = file.filename().string();
        if (name.find(".txt") == std::string::npos) continue;
        const bool scanResult =
            name.find("Tarama") != std::string::npos && name.find("TaramaSonucu_duzeltilmeli") == std::string::npos;
        // The first match in name order wins. Upper case sorts before lower case, so A.txt is
        // taken ahead of a Tarama file, and that ahead of result.txt.
        if (scanResult || name == "A.txt" || name == "B.txt" || name == "result.txt") return file.string();
    }
    return {};
}

std::map<std::string, std::string> indexImagesByCode(const std::string& folder)
{
    std::map<std::string, std::string> index;
    if (!pathExistsUtf8(folder)) return index;
    for (const fs::path& file : filesOf(folder)) {
        const std::string name = file.filename().string();
        // When several names share a code, each assignment replaces the one before, so the last in
        // name order stays.
        if (name.size() >= kCodeLength) index[name.substr(0, kCodeLength)] = file.string();
    }
    return index;
}

void copyImageByCode(const std::string& code, const std::map<std::string, std::string>& index,
                     const std::string& destination, std::string* report)
{
    const auto found = index.find(code);
    if (found == index.end()) return;
    std::string name, extension;
    splitPath(found->second, name, extension);
    copyFileIfExists(found->second, destination + "/" + name + extension);
    // For a destination "out/analysis_webA" the report becomes "analysis_webA/" plus the file
    // name. It is relative to the output folder because the viewer is started there, and the
    // emptiness test keeps the first picture when later ones are copied.
    if (report && report->empty()) {
        const std::size_t cut = destination.find_last_of("/\\");
        std::string text = cut == std::string::npos ? destination : destination.substr(cut + 1);
        text.append("/").append(name).append(extension);
        *report = std::move(text);
    }
}

ResultComparer::ResultComparer(const std::string& a, const std::string& b, std::string output)
    : outputFolder(std::move(output))
{
    resolveSide(a, resultFileA, folderA);
    resolveSide(b, resultFileB, folderB);
}

bool ResultComparer::outputFolderReplaceable() const
{
    std::error_code ec;
    if (!fs::exists(outputFolder, ec)) return true;
    if (!fs::is_directory(outputFolder, ec)) return false;
    static const std::set<std::string> ours = {"A.txt", "B.txt", "analysis_success", "analysis_webA", "analysis_webB"};
    // If the folder cannot be opened, the iterator equals the end at once and the loop is skipped;
    // the final test of ec then turns that failure into a refusal.
    for (fs::directory_iterator it(outputFolder, ec), end; it != end; it.increment(ec)) {
        if (ec) return false;
        if (!ours.count(it->path().filename().string())) return false;
    }
    return !ec;
}

int ResultComparer::compare(std::string& reportA, std::string& reportB, bool ignoreName)
{
    if (resultFileA.empty() || resultFileB.empty() || !pathExistsUtf8(resultFileA) || !pathExistsUtf8(resultFileB))
        return 0;
    // Asked again here, although runComparison has asked already, because the next step deletes
    // the folder with its contents.
    if (!outputFolderReplaceable()) return 0;
    removeAll(outputFolder);

    // A code's lines in B in their order: the n-th line of a code in A is
    // compared with its n-th in B, so a file agrees with itself.
    std::map<std::string, std::vector<std::string>> linesB;
    for (const std::string& line : linesOf(resultFileB))
        if (line.size() >= kCodeLength) linesB[line.substr(0, kCodeLength)].push_back(line);
    std::map<std::string, std::size_t> seenA;
    const auto successA = indexImagesByCode(folderA + "/success/");
    const auto webA = indexImagesByCode(folderA + "/web/");
    const auto webB = indexImagesByCode(folderB + "/web/");

    fs::create_directories(outputFolder);
    const std::string success = outputFolder + "/analysis_success";
    const std::string toA = outputFolder + "/analysis_webA";
    const std::string toB = outputFolder + "/analysis_webB";
    for (const std::string* folder : {&success, &toA, &toB}) createFolder(*folder);

    std::string textA, textB;
    int count = 0;
    for (const std::string& line : linesOf(resultFileA)) {
        if (line.size() < kCodeLength) continue;
        const std::string code = line.substr(0, kCodeLength);
        // Counts how often the code has come up in A so far, starting at 0. If a code stands three
        // times in A and twice in B, the third line has nth 2, which is not below 2, and so has no
        // partner.
        const std::size_t nth = seenA[code]++;
        const auto found = linesB.find(code);
        const bool paired = found != linesB.end() && nth < found->second.size();
        const std::string partner = paired ? found->second[nth] : std::string("SATIR YOK");
        // A line without a partner differs whatever its content. With ignoreName only the first
        // 140 characters count, so a change at index 139 is seen and one at index 140 is not;
        // substr takes shorter lines whole.
        const bool differs =
            !paired || (ignoreName ? line.substr(0, kComparedWithoutName) != partner.substr(0, kComparedWithoutName)
                                   : line != partner);
        if (!differs) continue;
        ++count;
        // Both texts grow by one entry per difference, with the placeholder filling B's place
        // where needed, so the n-th entries of A.txt and B.txt belong together.
        textA += line + "\n\n";
        textB += partner + "\n\n";
        copyImageByCode(code, successA, success, nullptr);
        copyImageByCode(code, webA, toA, &reportA);
        copyImageByCode(code, webB, toB, &reportB);
    }
    const FileWriteResult a = WriteWholeFile(outputFolder + "/A.txt", textA);
    const FileWriteResult b = WriteWholeFile(outputFolder + "/B.txt", textB);
    // Both writes are tried before either is checked, and A's error is reported first if both
    // failed. runComparison catches the exception and returns 1.
    if (!a || !b) throw fs::filesystem_error(a ? b.error : a.error, std::make_error_code(std::errc::io_error));
    return count;
}

ViewerPrograms viewerProgramsFromEnvironment()
{
    return {environmentOr("ZEMBRIK_COMPARE_PROGRAM", "meld"), environmentOr("ZEMBRIK_IMAGE_VIEWER", "feh")};
}

bool startProgram(const std::vector<std::string>& arguments, const std::string& workingFolder)
{
    if (arguments.empty() || arguments[0].empty()) return false;
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers borrow the strings in `arguments`, which outlive the spawn call. The const_cast
    // only meets the parameter type of posix_spawnp, which does not change the texts.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The folder change takes place in the child, so this process keeps its own working directory.
    // If the action cannot be added, the short circuit below skips the spawn, and the actions are
    // still destroyed.
    bool ok = posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str()) == 0;
    pid_t child = 0;
    ok = ok && posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

int runComparison(const std::string& a, const std::string& b, const std::string& output, bool ignoreName,
                  std::ostream& out)
{
    ResultComparer comparer(a, b, output);
    bool missing = false;
    // Both sides are checked before returning, so two missing files give two messages. A side
    // without a result file is named by the text the caller gave.
    for (const auto& [text, file] : {std::pair{&a, &comparer.getResultFileA()}, {&b, &comparer.getResultFileB()}})
        if (file->empty() || !pathExistsUtf8(*file)) {
            out << "Sonuc dosyasi bulunamadi: " << std::quoted(file->empty() ? *text : *file) << "\n";
            missing = true;
        }
    if (missing) return 1;
    if (!comparer.outputFolderReplaceable()) {
        out << "Analiz dizini baska dosyalar iceriyor, silinmedi: " << std::quoted(output) << "\n";
        return 1;
    }
    std::string reportA, reportB;
    int count = 0;
    try {
        count = comparer.compare(reportA, reportB, ignoreName);
    } catch (const std::exception& e) {
        out << "Analiz yapilamadi: " << e.what() << "\n";
        return 1;
    }
    out << "Analiz tamamlandı. Bulunan fark sayısı .." << count << "\n" << std::flush;

    const ViewerPrograms programs = viewerProgramsFromEnvironment();
    // The path must be absolute because the programs start inside this folder, where a relative
    // "out/A.txt" would be looked up below "out" itself.
    const std::string folder = fs::absolute(output).string();
    const auto start = [&](const std::vector<std::string>& arguments) {
        // A program that does not start is only reported; the comparison has been written by then
        // and the status stays 0.
        if (!startProgram(arguments, folder)) out << "Program baslatilamadi: " << arguments[0] << "\n";
    };
    start({programs.compare, folder + "/A.txt", folder + "/B.txt"});
    if (!reportA.empty()) start({programs.viewer, "--title", "WebA", reportA});
    if (!reportB.empty()) start({programs.viewer, "--title", "WebB", reportB});
    return 0;
}

} // namespace zembrik::engine
