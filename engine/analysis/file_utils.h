#pragma once
// File and numeric helpers shared by the engine and its console driver.
// File-system failures other than a missing source surface as
// std::filesystem::filesystem_error.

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
void copyFileIfExists(const std::string& from, const std::string& to);

double meanOfList(const std::list<double>& values);

} // namespace zembrik::engine
