// zembrik-engine: the engine's console driver. Runs the whole-file job over
// scan folders, the camera reading over bitmaps, or compares two results.

#include "console_batch.h"
#include "console_options.h"
#include "result_comparer.h"

#include <opencv2/core.hpp>

#include <iostream>

int main(int argc, char** argv)
{
    using namespace zembrik::engine;
    ConsoleOptions options;
    switch (parseCommandLine(argc, argv, options, std::cout)) {
    case CommandLine::Finished:
        return 0;
    case CommandLine::Usage:
        printUsage(argc > 0 ? argv[0] : "", std::cout);
        return -1;
    case CommandLine::Work:
        break;
    }
    if (!options.resultA.empty() && !options.resultB.empty() && !options.analysisFolder.empty())
        return runComparison(options.resultA, options.resultB, options.analysisFolder, options.ignoreName != 0,
                             std::cout);
    if (options.zembrikMode == 1) {
        runCameraBatch(options, std::cout);
        return 0;
    }
    return runScannerBatch(options, std::cout) ? 0 : 1;
}
