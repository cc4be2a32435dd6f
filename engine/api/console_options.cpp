/*
 * Turns the command line into a ConsoleOptions record and a verdict: work, print the usage, or
 * stop. parseCommandLine walks the arguments once with an OptionMatcher, storing flags directly
 * and values through two small helpers. Numbers go through a lenient parser, so an unreadable one
 * ends up like an option not given. While parsing, only help and version write to the stream; the
 * usage for an unusable line is left to the caller.
 */
#include "console_options.h"

#include "common/ascii_case.h"

#include <charconv>
#include <cstring>

namespace zembrik::engine {

namespace {

// Leading blanks, a sign and digits; what follows is ignored. No digits or
// a number out of range leave the option as not given.
int decimalOrNotGiven(const char* text)
{
    while (*text && AsciiIsSpace(*text)) ++text;
    // std::from_chars takes a minus sign but no plus, so the plus is stepped over here: "+75x"
    // gives 75.
    if (*text == '+') ++text;
    int value = kOptionNotGiven;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr != text ? value : kOptionNotGiven;
}

} // namespace

// Compares only as many characters as the argument has, so "--min" matches "--minmark", while
// "-d5" is longer than "-d" and does not. Where a beginning fits several names, the order of the
// caller's tests decides: "--d" is taken as --dupdiff, and --debug needs at least "--de".
bool OptionMatcher::matches(const char* name) const
{
    const char* arg = argv_[index_];
    const std::size_t length = std::strlen(arg);
    return length >= 2 && length <= std::strlen(name) && std::strncmp(arg, name, length) == 0;
}

void printUsage(const char* programName, std::ostream& out)
{
    out << "Program: " << (programName ? programName : "") << " [secenekler] ...\n"
        << "    -d <Tarama Dizini>\n"
        << "    -h Kullanim Bilgisi\n"
        << "    -s Surum Bilgisi\n"
        << "    -v Detay Log Alma (\"Verbose\" Modu)\n"
        << "    -t On Izleme Modu \n"
        << "    --zembrik Zembrik Modu (Zembrik Formlari icin)\n"
        << "    --cleanlog <Log dosyasini temizle>\n"
        << "    -f <Tek Dosya Yolu> (Tek Dosya Okuma)\n"
        << "    --record <Kayit Dosyasi Yolu> (Belirlenmis kayit dosyasina yazmak icin)\n"
        << "    \n"
        << "    --- Ayarlar (Sadece On Izleme Modu veya Tek Dosya Okumada Gecerli) ----\n"
        << "    --poff Perspektif Duzeltme Kontrolu Yok (Varsayilan Etkin)\n"
        << "    --minmark <Minimum Isaret Ayari [-30:130] Varsayilan : 50>\n"
        << "    --dupdiff <Cift Isaret Ayari [0:100] Varsayilan : 50>\n"
        << "    --brightpos <Siliklik Ayari [0:100] Varsayilan : 50>\n"
        << "    --debug <Hata Ayiklama Modu>\n"
        << "    \n"
        << "    --- Analiz Modu Secenekleri ----\n"
        << "    -A <Analiz icin A Sonucu dizini (veya dosya.txt)>\n"
        << "    -B <Analiz icin B Sonucu dizini (veya dosya.txt)>\n"
        << "    -O <Analiz Sonuc Dizini>\n"
        << "    -o Analiz esnasinda Ad Soyad alanini gozardi et\n"
        << "\n"
        << "Herhangi bir dizin belirtirken arada bosluk varsa \"\" kullaniniz.\n";
}

CommandLine parseCommandLine(int argc, const char* const* argv, ConsoleOptions& o, std::ostream& out)
{
    OptionMatcher m(argc, argv);
    const char* program = argc > 0 ? argv[0] : "";
    // A value option takes the next argument, which is still examined in
    // its own turn.
    bool missingValue = false;
    const auto text = [&](std::string& field) {
        if (const char* v = m.value())
            field = v;
        else
            missingValue = true;
    };
    // An unreadable number is not a missing value: parsing goes on, and the field becomes
    // kOptionNotGiven even if an earlier use had set it.
    const auto number = [&](int& field) {
        if (const char* v = m.value())
            field = decimalOrNotGiven(v);
        else
            missingValue = true;
    };
    // The matcher starts on argv[0], so the first next() moves to the first real argument. An
    // argument that matches no option is passed over silently, which lets a plain value get
    // through its own turn.
    while (m.next() && !missingValue) {
        if (m.matches("-d")) {
            // Read into a local first, so that a -d at the end of the line adds no empty folder.
            std::string folder;
            text(folder);
            if (!missingValue) o.folders.push_back(folder);
        } else if (m.matches("-f")) {
            text(o.singleFile);
        } else if (m.matches("-t")) {
            o.preview = 1;
        } else if (m.matches("-k")) {
            o.keepOriginals = 1;
        } else if (m.matches("-m")) {
            o.comparePass = 1;
        } else if (m.matches("--zembrik")) {
            o.zembrikMode = 1;
        } else if (m.matches("-A")) {
            text(o.resultA);
        } else if (m.matches("-B")) {
            text(o.resultB);
        } else if (m.matches("-O")) {
            text(o.analysisFolder);
        } else if (m.matches("-o")) {
            o.ignoreName = 1;
        } else if (m.matches("--poff")) {
            o.perspectiveCheck = 0;
        } else if (m.matches("--record")) {
            text(o.recordFile);
        } else if (m.matches("--minmark")) {
            number(o.minMark);
        } else if (m.matches("--dupdiff")) {
            number(o.dupDiff);
        } else if (m.matches("--brightpos")) {
            number(o.brightPos);
        } else if (m.matches("--cleanlog")) {
            o.cleanLog = 1;
        } else if (m.matches("--debug")) {
            o.debug = 1;
        } else if (m.matches("-h") || m.matches("--yardim")) {
            // Returns at once, so arguments behind the help option are not looked at.
            printUsage(program, out);
            return CommandLine::Finished;
        } else if (m.matches("-s") || m.matches("--surum")) {
            out << "ZembrikWebEngine " << kEngineVersion << "\n";
            return CommandLine::Finished;
        } else if (m.matches("-v")) {
            o.verbose = 1;
        }
    }
    if (missingValue) return CommandLine::Usage;
    // Flags alone are no work: "-t" without a folder or a result path gives the usage.
    return !o.folders.empty() || !o.resultA.empty() || !o.resultB.empty() ? CommandLine::Work : CommandLine::Usage;
}

} // namespace zembrik::engine
