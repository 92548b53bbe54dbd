/*
 * Prints the answer UsageAnswer gives, if there is one; otherwise RunAnalyzer gets the raw command
 * line and its status becomes the process's.
 */
#include "Usage.h"
#include "analyzer/app/Analyzer.h"
#include "analyzer/cli/RawCommandLine.h"

#include <exception>
#include <iostream>
#include <new>

int main(int argc, char** argv) {
  try {
    if (const auto answer = kelbo::app::UsageAnswer(argc, argv)) {
      std::cout << *answer << std::flush;
      // The flush above comes first, so a failed write shows in the stream's state here.
      return std::cout ? 0 : 1;
    }
    return kelbo::app::RunAnalyzer(kelbo::cli::RawCommandLine(argc, argv), std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << kelbo::app::kOutOfMemoryMessage;
    return kelbo::app::kExitOutOfMemory;
  } catch (const std::exception& e) {
    // Only exhaustion gets this far; say so rather than end in an abort.
    std::cerr << "kelbo1.exe: " << e.what() << "\n";
    return 1;
  }
}
