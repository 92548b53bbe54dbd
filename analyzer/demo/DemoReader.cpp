#include "DemoReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <limits>

namespace kelbo {

const char* FormatName(DemoFormat format) {
  switch (format) {
    case DemoFormat::Quake1:
      return "Quake 1";
    case DemoFormat::QuakeWorld:
      return "QuakeWorld";
    case DemoFormat::Quake2:
      return "Quake 2";
  }
  return "unknown";
}

void NotePlayerName(DemoInfo& info, const Text& name) {
  if (name.empty()) return;
  if (std::find(info.playerNames.begin(), info.playerNames.end(), name) == info.playerNames.end()) {
    info.playerNames.push_back(name);
  }
}

Text MapNameFromModel(const Text& model) {
  const Text prefix = "maps/";
  const Text suffix = ".bsp";
  if (model.size() > prefix.size() + suffix.size() && model.starts_with(prefix) &&
      model.ends_with(suffix)) {
    return model.substr(prefix.size(), model.size() - prefix.size() - suffix.size());
  }
  return model;
}

namespace {

using Reader = DemoInfo (*)(const std::vector<unsigned char>&);

std::array<Reader, 3> ReadersFor(const Text& fileName) {
  Text ext = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : Text();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".qwd") return {ReadQuakeWorldDemo, ReadQuake1Demo, ReadQuake2Demo};
  if (ext == ".dm2") return {ReadQuake2Demo, ReadQuake1Demo, ReadQuakeWorldDemo};
  return {ReadQuake1Demo, ReadQuakeWorldDemo, ReadQuake2Demo};
}

}  // namespace

DemoInfo ReadDemo(const std::vector<unsigned char>& bytes, const Text& fileName) {
  if (bytes.empty()) throw DemoError("the demo file is empty");
  const std::array<Reader, 3> readers = ReadersFor(fileName);
  try {
    return readers[0](bytes);
  } catch (const DemoError&) {
    // A demo saved under another format's extension still reads; a protocol refusal from
    // any reader is final, because the framing has then been recognised.
    for (std::size_t i = 1; i < readers.size(); ++i) {
      try {
        return readers[i](bytes);
      } catch (const DemoError&) {
      }
    }
    throw;
  }
}

DemoInfo ReadDemoFile(const Text& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DemoError("the demo file cannot be opened");
  std::vector<unsigned char> bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw DemoError("the demo file cannot be read");
  // Demos are a few megabytes; anything past this is not one and would only exhaust memory.
  constexpr std::streamoff kLargest = std::streamoff{1} << 30;
  if (size > kLargest) throw DemoError("the file is too large to be a demo");
  in.seekg(0, std::ios::beg);
  bytes.resize(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    throw DemoError("the demo file cannot be read");
  }
  return ReadDemo(bytes, path);
}

}  // namespace kelbo
