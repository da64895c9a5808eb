#include "row_store.h"

#include <algorithm>
#include <cstdlib>

#include "reader_limits.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumaro {

namespace {
// Transparent huge pages: a block in 2 MiB pages costs two page faults, not a thousand.
constexpr size_t kHugePageBytes = size_t{1} << 21;

// A first allocation for a block; later growth goes through realloc.
void* allocate(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kHugePageBytes) {
    void* memory = nullptr;
    if (posix_memalign(&memory, kHugePageBytes, bytes) != 0) return nullptr;
    // Huge pages only where whole ones fit: the tail stays in small pages, so
    // no more memory is held than was asked for.
    madvise(memory, bytes / kHugePageBytes * kHugePageBytes, MADV_HUGEPAGE);
    return memory;
  }
#endif
  return std::malloc(bytes);
}
}  // namespace

RowStore::~RowStore() {
  free_blocks();
  std::free(blocks_);
}

void RowStore::free_blocks() {
  for (size_t i = 0; i < block_count_; ++i) std::free(blocks_[i].data);
  block_count_ = 0;
}

bool RowStore::add_block() {
  if (block_count_ == block_room_) {
    const size_t room = block_room_ == 0 ? 4 : block_room_ * 2;
    auto* grown = static_cast<Block*>(std::realloc(blocks_, room * sizeof(Block)));
    if (grown == nullptr) return false;
    blocks_ = grown;
    block_room_ = room;
  }
  blocks_[block_count_++] = Block{nullptr, 0};
  return true;
}

void RowStore::reset(size_t cols, size_t rows) {
  free_blocks();
  cols_ = cols;
  rows_ = rows;
  rows_per_block_ = cols == 0 ? 1 : std::max<size_t>(1, kBlockSamples / cols);
  filled_ = 0;
}

uint32_t* RowStore::room(size_t n) {
  const size_t block_samples = rows_per_block_ * cols_;
  const size_t index = filled_ / block_samples;
  const size_t offset = filled_ % block_samples;
  if (index == block_count_ && !add_block()) return nullptr;
  Block& block = blocks_[index];
  if (offset + n > block.capacity) {
    const size_t rows_here = std::min(rows_per_block_, rows_ - index * rows_per_block_);
    const size_t full = rows_here * cols_;
    const size_t wanted = std::max({offset + n, block.capacity * 2, kBlockSamples});
    const size_t capacity = std::min(full, wanted);
    const size_t bytes = capacity * sizeof(uint32_t);
    void* grown = block.data == nullptr ? allocate(bytes) : std::realloc(block.data, bytes);
    if (grown == nullptr) return nullptr;
    block.data = static_cast<uint32_t*>(grown);
    block.capacity = capacity;
  }
  return block.data + offset;
}

const uint32_t* RowStore::row(size_t r) const {
  if (cols_ == 0) return nullptr;
  return blocks_[r / rows_per_block_].data + (r % rows_per_block_) * cols_;
}

uint32_t** RowStore::release() {
  // Rows of no samples need no storage; calloc leaves their pointers null
  // without touching the pages.
  const size_t count = std::max<size_t>(rows_, 1);
  auto** array = static_cast<uint32_t**>(std::calloc(count, sizeof(uint32_t*)));
  if (array == nullptr) return nullptr;
  if (cols_ > 0) {
    for (size_t r = 0; r < rows_; ++r) {
      array[r] = blocks_[r / rows_per_block_].data + (r % rows_per_block_) * cols_;
    }
  }
  block_count_ = 0;
  return array;
}

}  // namespace lumaro
