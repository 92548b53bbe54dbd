/*
 * Runs the analyzer on the recovered command line; its result is the exit status.
 */
#include "analyzer/Analyzer.h"
#include "analyzer/OutputFiles.h"

#include <iostream>

int main(int argc, char** argv) {
  return kelbo::RunAnalyzer(kelbo::RawCommandLine(argc, argv), std::cout, std::cerr);
}
