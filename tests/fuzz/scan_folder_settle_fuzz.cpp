// A scan folder as a killed run, or someone who can write to the folder,
// may leave it: claims, journals, result files, kept copies and side folders,
// some of them links to a folder beside it. Settling the folder never moves,
// changes, adds or removes anything outside it.
//
// The input is a list of steps: one byte picks the step, the bytes after it
// its choices and texts.

#include "fuzz_support.h"

#include "evaluate/job_filing.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace zembrik;
namespace fs = std::filesystem;

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <class T>
    const T& pick(const std::vector<T>& from)
    {
        return from[byte() % from.size()];
    }
    // A text of up to 63 bytes.
    std::string text()
    {
        const std::size_t n = std::min<std::size_t>(byte() % 64, size_ - std::min(at_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

const std::string kResult = "TaramaSonucu_20260301101500.txt";

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every entry under `root` but `skip`: its kind, and its bytes or link.
std::map<std::string, std::string> snapshot(const fs::path& root, const fs::path& skip)
{
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::file_status s = it->symlink_status(ec);
        std::string what;
        if (fs::is_symlink(s))
            what = "link " + fs::read_symlink(it->path(), ec).string();
        else if (fs::is_directory(s))
            what = "folder";
        else
            what = "file " + readAll(it->path());
        entries[it->path().string()] = what;
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path root = fuzz::ScratchFolder() / "case";
    fs::remove_all(root);
    const fs::path scans = root / "scans", outside = root / "outside";
    fs::create_directories(scans);
    fs::create_directories(outside / "inner");
    fs::current_path(root);
    write(outside / "secret.jpg", "secret");
    write(outside / "a.jpg", "outside a");
    write(outside / kResult, "");
    // Temporaries that the sweep would take in the scan folder: a dead
    // writer's, and a stale one.
    write(outside / ".claim_999999999_0_a.jpg", "temporary");
    write(outside / ".old.txt.zbtmp-AbC123", "stale");
    fs::last_write_time(outside / ".old.txt.zbtmp-AbC123", fs::file_time_type::clock::now() - std::chrono::hours(1));

    const std::vector<std::string> scanNames = {"a.jpg", "b.jpg", "secret.jpg", std::string(240, 'l') + ".jpg",
                                                "zb-0000000000000000.jpg"};
    const std::vector<std::string> sideNames = {"success", "original_temp", "junk", "web", "crops"};
    const std::vector<fs::path> targets = {outside, outside / "inner", outside / "secret.jpg", "/dev/zero"};
    const std::vector<fs::path> resultFiles = {scans / kResult, outside / kResult, scans / "notes.txt",
                                               scans / "success" / kResult, "/dev/zero"};

    Input in(data, size);
    while (!in.done()) {
        const std::string scan = in.pick(scanNames);
        const fs::path claim = engine::claimPath((scans / scan).string());
        switch (in.byte() % 8) {
        case 0: {
            std::error_code ec;
            fs::create_directory_symlink(in.pick(targets), scans / in.pick(sideNames), ec);
            break;
        }
        case 1: {
            std::error_code ec;
            fs::create_directory(scans / in.pick(sideNames), ec);
            break;
        }
        case 2:
            write(claim, in.text());
            break;
        case 3: {
            std::error_code ec;
            fs::create_symlink(in.pick(targets), in.byte() % 2 ? claim : fs::path(engine::journalPath(claim)), ec);
            break;
        }
        case 4: {
            engine::ClaimJournal j;
            j.resultLog = in.pick(resultFiles).string();
            j.offset = in.byte() % 4 == 0 ? -1 : in.byte();
            j.line = in.text() + "\n";
            const std::vector<fs::path> copies = {claim, scans / "original_temp" / scan, outside / "secret.jpg",
                                                  outside / "a.jpg", scans / "success/../../outside/secret.jpg"};
            j.filedFrom = in.pick(copies).string();
            j.plain = in.text();
            j.dupTail = in.text();
            j.count = in.byte();
            j.scan = in.byte() % 2 ? scan : in.text();
            std::string text = engine::journalText(j);
            // Now and then a journal cut short or changed in a byte.
            if (const std::uint8_t cut = in.byte(); cut < 16 && !text.empty()) {
                text.resize(text.size() * cut / 16);
            } else if (cut < 32 && !text.empty()) {
                text[in.byte() % text.size()] = static_cast<char>(in.byte());
            }
            write(engine::journalPath(claim), text);
            // The line in the result file it names, most of the time.
            if (in.byte() % 4 != 0) {
                std::error_code ec;
                if (fs::is_regular_file(fs::symlink_status(j.resultLog, ec)))
                    std::ofstream(j.resultLog, std::ios::binary | std::ios::app) << in.text() << j.line;
            }
            break;
        }
        case 5: {
            std::error_code ec;
            fs::create_directory(scans / "original_temp", ec);
            write(scans / "original_temp" / scan, in.text());
            break;
        }
        case 6:
            write(scans / scan, in.text());
            break;
        default:
            write(scans / in.pick(resultFiles).filename(), in.text());
            break;
        }
    }

    const auto before = snapshot(root, scans);
    // The caller's own record may lie outside: it is read, never written.
    const std::vector<std::string> own =
        size % 2 ? std::vector<std::string>{(outside / kResult).string()} : std::vector<std::string>{};
    engine::settleScanFolder(scans.string(), own);
    fuzz::Check(snapshot(root, scans) == before, "nothing outside the scan folder changes");
    fuzz::Check(fs::is_directory(fs::symlink_status(scans)), "the scan folder stays");
    return 0;
}
