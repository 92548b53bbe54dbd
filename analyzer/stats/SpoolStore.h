#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kelbo::stats {

// A spool: bytes added at its end and read back from anywhere, kept outside memory. Reads may
// come from several threads at once, as long as nothing is added meanwhile.
class Spool {
 public:
  virtual ~Spool() = default;
  // False when the bytes could not all be kept; the spool is not to be used after that.
  virtual bool Append(std::string_view bytes) = 0;
  // Up to `size` bytes from `offset` into `into`; how many there were.
  virtual std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) const = 0;
};

// Where the spools come from; the counting is handed one and does no I/O of its own.
class SpoolStore {
 public:
  virtual ~SpoolStore() = default;
  // A new, empty spool; null where none can be made.
  virtual std::unique_ptr<Spool> Open() = 0;
};

}  // namespace kelbo::stats
