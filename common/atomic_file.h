#pragma once
// Whole-file writes that never leave half a file: the bytes go to a
// temporary file in the same folder, which then replaces the target. Every
// writer of the engine, the program and the tools goes through here.

#include <filesystem>
#include <string>
#include <string_view>

namespace zembrik {

struct FileWriteResult {
    bool ok = false;
    std::string error; // why not, with the system's reason

    explicit operator bool() const { return ok; }
};

// Who may read a file the writer creates; an existing file keeps its mode,
// except that an owner-only file loses whatever others could do with it.
enum class NewFileAccess {
    Everyone,  // 0644
    OwnerOnly, // 0600: stores of hashes, rights and personal data
};

// On failure the target is as it was and the temporary file is gone. On
// success the folder entry is flushed too, so a power cut cannot undo the
// rename. Temporary files that an interrupted earlier write left in the
// folder are removed once they are a few minutes old.
FileWriteResult WriteWholeFile(const std::filesystem::path& target, std::string_view bytes,
                               NewFileAccess access = NewFileAccess::Everyone);

// The same write in pieces, for a file too large to hold: the pieces go to
// the temporary file as they come, and Commit() puts it in the target's
// place. A writer dropped before Commit() leaves the target as it was and
// no temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target, NewFileAccess access = NewFileAccess::Everyone);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once anything failed; the first reason stays in error().
    bool Write(std::string_view bytes);
    FileWriteResult Commit();
    const std::string& error() const { return error_; }

private:
    bool Fail(const char* what);
    std::filesystem::path target_;
    std::string temporary_;
    int fd_ = -1;
    std::string error_;
};

// Removes the temporary files (and temporary folders of writers that need
// several files) of interrupted writes in `folder` that are a
// few minutes old (younger ones may belong to a running writer).
void RemoveStaleTemporaries(const std::filesystem::path& folder);

// The mkstemp pattern of our temporary files for `target`, in its folder
// ("<folder>/.<name>.zbtmp-XXXXXX", the name cut where the whole would be
// longer than the folder takes): a writer that cannot go through
// WriteWholeFile names its own temporary so, and the sweep finds it.
std::filesystem::path TemporaryPattern(const std::filesystem::path& target);

// Opens `path` for appending, made (0644) when missing: only a regular
// file, never through a link at its name (a link gives -1 with errno
// ELOOP; anything else that is no regular file, -1 with EINVAL).
int OpenForAppend(const std::filesystem::path& path);

// Whether a file name is one of our temporary names for `target`'s folder.
// Exposed for the tests.
bool IsOurTemporaryName(std::string_view fileName);

} // namespace zembrik
