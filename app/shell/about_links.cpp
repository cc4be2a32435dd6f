/*
 * Supplies the link addresses and version lines of a window. ReadAboutAddresses starts from the
 * built-in set and replaces single fields with values that pass IsWebAddress, so its result is
 * complete even when the file is not. CurrentProductFacts gathers the bare version strings, and
 * ProductSpecsLines puts the labels of the text tables before them.
 */
#include "shell/about_links.h"

#include "shell/login_core.h"

#include "common/ascii_case.h"

#include "model/store_status.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <QLibraryInfo>
#include <QSysInfo>
#include <QtGlobal>

#include <tinyxml2.h>

#include <array>

#ifndef ZEMBRIK_ENGINE_VERSION
// Stands in when the build doesn't define the version; the engine's line then ends in "?".
#define ZEMBRIK_ENGINE_VERSION "?"
#endif

namespace zembrik {
namespace {

// Just the form and object are used; ProductSpecsLines counts the index itself.
constexpr UiTextRef kSpecsLabelText{"AboutForm", "SpecsItems", 0};

// The prefixes must be given in lower case, as only the text is lowered. A bare scheme is refused
// because something must follow it. The characters are read as unsigned, since bytes above 0x7f
// could otherwise be negative and be refused as control characters.
bool IsWebAddress(std::string_view text)
{
    const auto startsWith = [&](std::string_view p) {
        if (text.size() <= p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (AsciiLower(text[i]) != p[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

} // namespace

AboutAddresses DefaultAboutAddresses()
{
    return {"https://www.zembrik.invalid/", "https://www.zembrik-yazilim.invalid/",
            "https://www.zembrik-yazilim.invalid/downloads/zembrik-kullanim.rar",
            "https://destek.zembrik-yazilim.invalid/uzaktan-erisim"};
}

AboutAddresses ReadAboutAddresses(const std::filesystem::path& file)
{
    AboutAddresses a = DefaultAboutAddresses();
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(file.string().c_str()) != tinyxml2::XML_SUCCESS) return a;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr || std::string_view(root->Name()) != "AboutLinks") return a;
    // The pointers lead into the result, so an accepted value replaces its default directly and a
    // skipped one leaves it.
    const std::array<std::pair<const char*, std::string*>, 4> fields{{{"ProductSite", &a.ProductSite},
                                                                      {"MakerSite", &a.MakerSite},
                                                                      {"UserManual", &a.UserManual},
                                                                      {"RemoteSupport", &a.RemoteSupport}}};
    for (const auto& [name, value] : fields) {
        const tinyxml2::XMLElement* e = root->FirstChildElement(name);
        const char* text = e != nullptr ? e->GetText() : nullptr;
        if (text == nullptr) continue;
        std::string_view v(text);
        // Trimmed before the check, which refuses blanks anywhere; an address may so stand on its
        // own line within its element.
        while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\t' || v.front() == '\r'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\t' || v.back() == '\r'))
            v.remove_suffix(1);
        // The view points into the document's memory, so the text is copied before the document
        // goes.
        if (IsWebAddress(v)) *value = std::string(v);
    }
    return a;
}

ProductFacts CurrentProductFacts()
{
    ProductFacts f;
    f.program = "Zembrik " + Utf16ToUtf8(kProgramVersion);
    f.engine = std::string("libZembrikWebEngine ") + ZEMBRIK_ENGINE_VERSION;
    // qVersion names the Qt library loaded at run time, which can differ from the one compiled
    // against.
    f.toolkit = std::string("Qt ") + qVersion();
    f.system = (QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::kernelType() + QLatin1Char(' ') +
                QSysInfo::kernelVersion() + QLatin1Char(' ') + QSysInfo::currentCpuArchitecture())
                   .toStdString();
    return f;
}

std::vector<std::u16string> ProductSpecsLines(const ProductFacts& facts)
{
    // The order must match the items 0 to 3 of the text tables, as the index picks both label and
    // value. An empty label leaves the value alone, without a colon.
    const std::array<const std::string*, 4> values{&facts.program, &facts.engine, &facts.toolkit, &facts.system};
    std::vector<std::u16string> lines;
    for (int i = 0; i < 4; ++i) {
        std::u16string label = GetText(kSpecsLabelText.form, kSpecsLabelText.object, i);
        std::u16string line = label.empty() ? std::u16string() : label + u": ";
        line += Utf8ToUtf16(*values[static_cast<std::size_t>(i)]);
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace zembrik
