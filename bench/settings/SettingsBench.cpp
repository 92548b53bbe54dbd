// Whether loading and storing the settings take time in proportion to the hive file's size: a
// hive of 5,000 keys is the baseline, one of 40,000 keys is measured against it, round by round
// in alternation. The result is the ratio of their times per byte (1 for linear time, 8 for
// time growing with the square of the size), not a time.
//
//   settings_bench [rounds]

#include "settings/Settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Other programs' keys first, as in a registry that has been in use for a while, then ours.
kelbo::Text HiveText(int keys) {
  kelbo::Text text = "REGEDIT4\n";
  for (int i = 0; i < keys; ++i) {
    const kelbo::Text n = std::to_string(i);
    text += "\n[HKEY_CURRENT_USER\\Software\\Vendor " + std::to_string(i % 97) + "\\Product " + n +
            "]\n\"Install Folder\"=\"C:\\\\Program Files\\\\Product " + n +
            "\"\n\"Runs\"=dword:000000" + (i % 2 ? "2a" : "07") + "\n";
  }
  text +=
      "\n[HKEY_CURRENT_USER\\Software\\Kelbo Dravlon]\n"
      "\"Kelbo Config File\"=\"/opt/kelbo/kelbo1.cfg\"\n"
      "\"Kelbo Path\"=\"/opt/kelbo/kelbo1.exe\"\n";
  return text;
}

struct Hive {
  fs::path home;  // stands in for XDG_CONFIG_HOME
  std::size_t bytes = 0;
  std::vector<double> load, store;  // seconds per byte, one per round
};

void Use(const Hive& h) { setenv("XDG_CONFIG_HOME", h.home.c_str(), 1); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  if (rounds < 1) return 2;
  kelbo::Text pattern = (fs::temp_directory_path() / "kelbo-settings-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;

  Hive hives[2];
  const int keys[2] = {5000, 40000};
  for (int i = 0; i < 2; ++i) {
    hives[i].home = root / std::to_string(keys[i]);
    fs::create_directories(hives[i].home / "kelbo-dravlon");
    fs::permissions(hives[i].home / "kelbo-dravlon", fs::perms::owner_all);
    const kelbo::Text text = HiveText(keys[i]);
    std::ofstream(hives[i].home / "kelbo-dravlon" / "HKEY_CURRENT_USER.reg", std::ios::binary)
        << text;
    hives[i].bytes = text.size();
  }

  kelbo::Text path, config;
  bool ok = true;
  for (int round = -1; round < rounds; ++round) {  // round -1 warms caches and is not counted
    for (int turn = 0; turn < 2; ++turn) {
      Hive& h = hives[(turn + round + 2) % 2];
      Use(h);
      Clock::time_point start = Clock::now();
      ok = ok && kelbo::LoadSettings(path, config, [] { return false; });
      const double load = SecondsSince(start);
      ok = ok && path == "/opt/kelbo/kelbo1.exe";
      start = Clock::now();
      kelbo::StoreSettings("/opt/kelbo/kelbo1.exe", "/opt/kelbo/kelbo1.cfg");
      const double store = SecondsSince(start);
      if (round >= 0) {
        h.load.push_back(load / static_cast<double>(h.bytes));
        h.store.push_back(store / static_cast<double>(h.bytes));
      }
    }
  }
  fs::remove_all(root);
  if (!ok) {
    std::fprintf(stderr, "settings_bench: the settings did not load back\n");
    return 1;
  }

  std::printf("hive of %d keys: %zu bytes (baseline)\n", keys[0], hives[0].bytes);
  std::printf("hive of %d keys: %zu bytes (%.1f times as many)\n", keys[1], hives[1].bytes,
              static_cast<double>(hives[1].bytes) / static_cast<double>(hives[0].bytes));
  std::printf("time per byte, large against baseline, median of %d rounds:\n", rounds);
  std::printf("  load:  %.2f\n", Median(hives[1].load) / Median(hives[0].load));
  // A store's fsync costs the same for any size, so this one may well come out below 1.
  std::printf("  store: %.2f\n", Median(hives[1].store) / Median(hives[0].store));
  return 0;
}
