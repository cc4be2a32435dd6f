#pragma once
// The end of a command that writes a workbook to the log folder.

#include <QString>

#include <filesystem>
#include <functional>

class QWidget;

namespace zembrik {

// The status line says where the workbook went, or that it could not be
// written, and a written one opens; 1 when written, 3 when not.
int ShowWrittenWorkbook(bool written, const std::filesystem::path& path, QWidget* parent,
                        const std::function<void(const QString&)>& showStatus);

} // namespace zembrik
