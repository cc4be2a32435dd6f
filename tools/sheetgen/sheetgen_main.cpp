/*
 * Hands the arguments after the program name to runSheetgen and returns its exit code.
 */
#include <iostream>

#include "sheetgen/sheetgen_cli.h"

int main(int argc, char** argv)
{
    return zembrik::sheetgen::runSheetgen(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
