// SPDX-License-Identifier: MIT
// How the batch names the files it writes before they are whole, on every
// system: the walk knows a file a killed run left by the mark.
#include <atomic>
#include <string>

#include "files.h"

namespace batch {

const char* const kTemporaryMark = ".grayface-batch-";

namespace {
std::atomic<unsigned long> temporaries_made{0};
}  // namespace

TemporaryNames next_temporary_names(const std::string& final_name, unsigned long process) {
  const std::string serial = std::to_string(process) + "-" + std::to_string(temporaries_made++);
  return {"." + final_name + kTemporaryMark + serial, kTemporaryMark + serial};
}

}  // namespace batch
