#pragma once
// The zip package of an .xlsx file, read from memory with caps on what any
// part may inflate to.

#include <functional>
#include <string>
#include <string_view>

struct zip;

namespace zembrik {

class XlsxPackage {
public:
    XlsxPackage() = default;
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;

    // Keeps a view of `bytes`, which must outlive the package. Empty on
    // success, else why not.
    std::string open(std::string_view bytes);

    bool has(const std::string& part) const;
    // The whole part, or an error.
    std::string read(const std::string& part, std::string& out, std::size_t maxBytes) const;
    // The part in pieces; `sink` returns false to stop.
    std::string stream(const std::string& part, const std::function<bool(const char*, std::size_t)>& sink,
                       std::size_t maxBytes) const;

private:
    zip* archive_ = nullptr;
};

// A relationship target resolved against the folder of the part that names
// it; empty when it leaves the package.
std::string ResolvePartTarget(std::string_view sourcePart, std::string_view target);

} // namespace zembrik
