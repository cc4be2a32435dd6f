#pragma once
// File and numeric helpers shared by the engine and its console driver.
// File-system failures other than a missing source surface as
// std::filesystem::filesystem_error.

#include <cstdint>
#include <list>
#include <string>

namespace zembrik::engine {

int fileSize(const std::string& path);
std::string splitPath(const std::string& path, std::string& name, std::string& extension);
bool createFolder(const std::string& path);
void moveFile(const std::string& from, const std::string& to);
void removeAll(const std::string& path);
bool pathExists(const std::string& path);
bool pathExistsUtf8(const std::string& path);
// Copies `from`, when it exists, to `to` as a new file: the bytes go to a
// temporary beside `to`, which then takes its name, so whatever stands at
// `to` (a link above all) is replaced, never written through. A regular
// file at `to` at least as new as `from` stays when `onlyNewer`.
void copyFileIfExists(const std::string& from, const std::string& to, bool onlyNewer = true);
// Puts at `to` a second name of the regular file `from` where the file
// system allows it, else a copy as copyFileIfExists makes. Only for files
// that are replaced, never written in place, while both names stand: the
// two names then keep the same bytes until `from` is replaced.
void linkOrCopyFile(const std::string& from, const std::string& to);

// A side folder of a scan folder (`success`, `original_temp`, `junk`, the
// check folders, `web`, `crops`, the markers' and originals' folders) that
// the engine writes into or moves a scan into or out of: a folder of its
// own there, not a link, on the scan folder's file system; made when
// missing and `make`. Its path with a trailing '/', or empty when it is
// refused.
std::string sideFolder(const std::string& folder, const char* name, bool make);

// A regular file itself (a link is none), so that a writer can tell the
// file it made from one put in its place since.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    bool operator==(const FileIdentity&) const = default;
    explicit operator bool() const { return inode != 0; }
};
FileIdentity regularFileIdentity(const std::string& path);

double meanOfList(const std::list<double>& values);

} // namespace zembrik::engine
