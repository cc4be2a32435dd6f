#pragma once
// Helpers for the workbook tests: a GUI application for font measuring,
// running the independent readers and writers, reading package parts.

#include "platform/xlsx_package.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zembrik::test {

inline void EnsureGuiApplication()
{
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "workbook_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output only
};

inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    // The tools print numbers as the locale does.
    FILE* pipe = ::popen(("LC_ALL=C.UTF-8 " + command).c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The workbook `file` printed by LibreOffice to a PDF file in `outDir` (its
// profile beside it); the PDF's path, empty on failure.
inline std::filesystem::path PrintedByLibreOffice(const std::filesystem::path& file,
                                                  const std::filesystem::path& outDir)
{
    const std::string command = "soffice -env:UserInstallation=file://" + (outDir / "profile").string() +
                                " --headless --convert-to pdf --outdir '" + outDir.string() + "' '" + file.string() +
                                "' >/dev/null 2>&1";
    const std::filesystem::path pdf = outDir / file.filename().replace_extension(".pdf");
    return RunCommand(command).exitCode == 0 && std::filesystem::exists(pdf) ? pdf : std::filesystem::path();
}

// The text of each page of a PDF file (pdftotext -layout), trailing blank
// pages left out.
inline std::vector<std::string> PdfPageTexts(const std::filesystem::path& pdf)
{
    const std::string text = RunCommand("pdftotext -layout '" + pdf.string() + "' -").output;
    std::vector<std::string> pages;
    for (std::size_t from = 0;;) {
        const std::size_t feed = text.find('\f', from);
        pages.push_back(text.substr(from, feed == std::string::npos ? std::string::npos : feed - from));
        if (feed == std::string::npos) break;
        from = feed + 1;
    }
    while (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    return pages;
}

// Debian's interpreter, where the python3-* packages of install-deps live.
inline std::string Python() { return "/usr/bin/python3"; }

inline std::string Script(const std::string& name)
{
    return std::string(ZEMBRIK_SOURCE_DIR) + "/tests/app/platform/scripts/" + name;
}

inline std::string Quoted(const std::filesystem::path& p)
{
    std::string out(1, '\'');
    out += p.string();
    out += '\'';
    return out;
}

// What openpyxl, zipfile and PIL see in an .xlsx file; empty on failure.
// `valuesOnly`: cells with their values alone (no looks, text widths or
// pictures), quick enough for whole reports.
inline QJsonObject IndependentDump(const std::filesystem::path& file, bool valuesOnly = false)
{
    CommandResult r =
        RunCommand(Python() + " " + Script("xlsx_dump.py") + " " + Quoted(file) + (valuesOnly ? " --values" : ""));
    if (r.exitCode != 0) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.output)).object();
}

// IndependentDump(file, true) of each file, in one interpreter run; empty
// on failure.
inline QJsonArray IndependentValueDumps(const std::vector<std::filesystem::path>& files)
{
    std::string command = Python() + " " + Script("xlsx_dump.py") + " --values --many";
    for (const auto& f : files) {
        command += ' ';
        command += Quoted(f);
    }
    CommandResult r = RunCommand(command);
    if (r.exitCode != 0) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.output)).array();
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReadPart(const std::filesystem::path& file, const std::string& part)
{
    std::string bytes = ReadFile(file);
    XlsxPackage package;
    std::string out;
    if (!package.open(bytes).empty() || !package.read(part, out, std::size_t(1) << 30).empty()) return {};
    return out;
}

} // namespace zembrik::test
