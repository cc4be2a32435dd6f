#pragma once
// Comparison of two result files of the scanner job, sheet by sheet, with
// the differing lines and the sheets' pictures gathered in an output folder.

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zembrik::engine {

// The first result file of a folder (not a needs-correction file), or empty.
std::string findResultFile(const std::string& folder);
// Files of a folder by the first 19 characters of their names.
std::map<std::string, std::string> indexImagesByCode(const std::string& folder);
// Copies the picture of `code` into `destination`; a still empty `report`
// gets the copy's path relative to the output folder.
void copyImageByCode(const std::string& code, const std::map<std::string, std::string>& index,
                     const std::string& destination, std::string* report);

class ResultComparer {
public:
    ResultComparer(const std::string& a, const std::string& b, std::string output);

    // Whether the output folder may be rebuilt: missing, empty, or holding
    // only what an earlier comparison wrote. Nothing else is ever deleted.
    bool outputFolderReplaceable() const;
    // The number of differing lines; the reports get the first differing
    // picture of each side's web folder.
    int compare(std::string& reportA, std::string& reportB, bool ignoreName);

    const std::string& getResultFileA() const { return resultFileA; }
    const std::string& getResultFileB() const { return resultFileB; }
    const std::string& getFolderA() const { return folderA; }
    const std::string& getFolderB() const { return folderB; }
    const std::string& getOutputFolder() const { return outputFolder; }

private:
    std::string resultFileA;
    std::string resultFileB;
    std::string folderA;
    std::string folderB;
    std::string outputFolder;
};

// The programs the comparison starts: the file-compare program on A.txt
// and B.txt, and the image viewer on each report. Each comes from its
// environment setting or a default, and is started with an argument list,
// no shell, in `workingFolder`, without waiting. False when it cannot start.
struct ViewerPrograms {
    std::string compare; // ZEMBRIK_COMPARE_PROGRAM, default "meld"
    std::string viewer;  // ZEMBRIK_IMAGE_VIEWER, default "eog"
};
ViewerPrograms viewerProgramsFromEnvironment();
bool startProgram(const std::vector<std::string>& arguments, const std::string& workingFolder);

// The console's analysis mode: compares, prints the count and starts the
// two programs. Returns the process status: 0, or 1 when a result file is
// missing or the output folder holds something else.
int runComparison(const std::string& a, const std::string& b, const std::string& output, bool ignoreName,
                  std::ostream& out);

} // namespace zembrik::engine
