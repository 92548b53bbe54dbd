#pragma once

#include "analyzer/stats/SpoolStore.h"

#include <memory>

namespace kelbo::io {

// Spools in unnamed temporary files, which the system removes however the run ends.
class TemporaryFileSpools final : public stats::SpoolStore {
 public:
  std::unique_ptr<stats::Spool> Open() override;
};

}  // namespace kelbo::io
