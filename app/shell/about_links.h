#pragma once
// The About window's four addresses and its version lines. The addresses
// are a setting: db/AboutLinks.xml names them, and the built-in ones stand
// for a missing file or element.

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

struct AboutAddresses {
    std::string ProductSite;
    std::string MakerSite;
    std::string UserManual;
    std::string RemoteSupport;
};

AboutAddresses DefaultAboutAddresses();

// The file's root is AboutLinks with the elements ProductSite, MakerSite,
// UserManual and RemoteSupport. An unreadable file, a missing element, or an
// address that is not an http or https address keeps the built-in one.
AboutAddresses ReadAboutAddresses(const std::filesystem::path& file);

// What ProductSpecsMemo shows, one line each: the program, the reading
// engine, the widget toolkit and the system, each after its label.
struct ProductFacts {
    std::string program;
    std::string engine;
    std::string toolkit;
    std::string system;
};
ProductFacts CurrentProductFacts();
std::vector<std::u16string> ProductSpecsLines(const ProductFacts& facts);

} // namespace zembrik
