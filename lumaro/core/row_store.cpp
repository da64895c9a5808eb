// SPDX-License-Identifier: MIT
#include "row_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "reader_limits.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumaro {

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Transparent huge pages: a block in 2 MiB pages costs two page faults, not a
// thousand. A block of at least that size is mapped at a huge page boundary
// here, holding no more address space than it needs (posix_memalign would
// hold half as much again, and keep it), so a limit on the address space
// sized for the samples is enough.
constexpr size_t kHugePageBytes = size_t{1} << 21;

// Lengths are rounded to the largest page Linux uses (64 KiB, on arm64 and
// ppc64), so every end is a page boundary without asking the system: one
// imported function less for the loader to bind at each start.
constexpr size_t kLargestPage = size_t{1} << 16;

size_t whole_pages(size_t bytes) {
  return (bytes + kLargestPage - 1) / kLargestPage * kLargestPage;
}

void* map_aligned(size_t bytes) {
  const size_t length = whole_pages(bytes);
  void* const raw = mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* const start = static_cast<char*>(raw);
  const size_t lead =
      (kHugePageBytes - reinterpret_cast<uintptr_t>(start) % kHugePageBytes) % kHugePageBytes;
  char* const aligned = start + lead;
  if (lead > 0) munmap(start, lead);
  const size_t tail = kHugePageBytes - lead;
  if (tail > 0) munmap(aligned + length, tail);
  // Huge pages only where whole ones fit: the tail stays in small pages.
  madvise(aligned, length / kHugePageBytes * kHugePageBytes, MADV_HUGEPAGE);
  return aligned;
}
#endif

// Memory for a block of `bytes`, or nullptr; `mapped` says how to let it go.
void* allocate(size_t bytes, bool& mapped) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kHugePageBytes) {
    mapped = true;
    return map_aligned(bytes);
  }
#endif
  mapped = false;
  return std::malloc(bytes);
}

// A block grown from `old_bytes` to `bytes`, its samples kept, or nullptr
// with the block as it was.
void* grow(void* data, size_t old_bytes, size_t bytes, bool& mapped) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (mapped) {
    // A new mapping and a copy, rather than mremap: rows this long are rare,
    // and every import costs each start.
    void* const moved = map_aligned(bytes);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, data, old_bytes);
    munmap(data, whole_pages(old_bytes));
    return moved;
  }
#else
  (void)old_bytes;
#endif
  (void)mapped;
  return std::realloc(data, bytes);
}

void let_go(void* data, size_t bytes, bool mapped) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (mapped) {
    if (data != nullptr) munmap(data, whole_pages(bytes));
    return;
  }
#else
  (void)bytes;
  (void)mapped;
#endif
  std::free(data);
}

}  // namespace

RowStore::RowStore(RowStore&& other) noexcept
    : cols_(std::exchange(other.cols_, 0)),
      rows_(std::exchange(other.rows_, 0)),
      rows_per_block_(std::exchange(other.rows_per_block_, 1)),
      filled_(std::exchange(other.filled_, 0)),
      blocks_(std::exchange(other.blocks_, nullptr)),
      block_count_(std::exchange(other.block_count_, 0)),
      block_room_(std::exchange(other.block_room_, 0)) {}

RowStore::~RowStore() {
  free_blocks();
  std::free(blocks_);
}

void RowStore::free_blocks() {
  for (size_t i = 0; i < block_count_; ++i) {
    const Block& block = blocks_[i];
    let_go(block.data, block.capacity * sizeof(uint32_t), block.mapped);
  }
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
  blocks_[block_count_++] = Block{nullptr, 0, false};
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
    const size_t wanted = std::max(std::max(offset + n, block.capacity * 2), kBlockSamples);
    const size_t capacity = std::min(full, wanted);
    const size_t bytes = capacity * sizeof(uint32_t);
    void* grown = block.data == nullptr
                      ? allocate(bytes, block.mapped)
                      : grow(block.data, block.capacity * sizeof(uint32_t), bytes, block.mapped);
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

void RowStore::row_pointers(uint32_t** rows) {
  // Rows of no samples keep the null pointers the caller cleared them to,
  // their pages untouched: a zero-width picture may claim any height.
  if (cols_ == 0) return;
  for (size_t r = 0; r < rows_; ++r) rows[r] = row(r);
}

}  // namespace lumaro
