#pragma once

#include "DemoInfo.h"

#include <cstddef>
#include <vector>

namespace kelbo {

// Each reader consumes the whole demo message by message and throws DemoError when the framing
// or a message does not hold, UnsupportedProtocol when the demo announces a protocol it does
// not read.
DemoInfo ReadQuake1Demo(const std::vector<unsigned char>& bytes);
DemoInfo ReadQuakeWorldDemo(const std::vector<unsigned char>& bytes);
DemoInfo ReadQuake2Demo(const std::vector<unsigned char>& bytes);

// Reads a demo of any of the three formats. The file name's extension picks the reader to try
// first; if its framing fails, the others are tried, and if none reads the file the first
// reader's complaint is the one reported.
DemoInfo ReadDemo(const std::vector<unsigned char>& bytes, const Text& fileName);

// Loads the file and reads it; DemoError for a missing, unreadable or empty file.
DemoInfo ReadDemoFile(const Text& path);

}  // namespace kelbo
