// SPDX-License-Identifier: MIT
// Sample storage that grows as samples arrive. Rows are packed whole into
// blocks of about kBlockSamples, so a small row costs no heap header of its
// own; a block is allocated when its first sample arrives, and a row longer
// than a block grows by doubling. A header that promises more samples than
// the input holds therefore costs at most one block.
#ifndef LUMARO_ROW_STORE_H
#define LUMARO_ROW_STORE_H

#include <cstddef>
#include <cstdint>
#include <utility>

namespace lumaro {

class RowStore {
 public:
  RowStore() = default;
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;
  // Takes every sample of `other`, which is left empty.
  RowStore(RowStore&& other) noexcept;
  RowStore& operator=(RowStore&&) = delete;

  // Sets the shape and drops any samples held; allocates nothing.
  void reset(size_t cols, size_t rows);

  // Room for n more samples of the row being filled, n being at most what is
  // left of that row; nullptr when memory runs out.
  uint32_t* room(size_t n);
  // Marks n samples written into the room.
  void advance(size_t n) { filled_ += n; }

  size_t filled() const { return filled_; }
  // Row r, once its samples have arrived (nullptr for rows of no samples).
  const uint32_t* row(size_t r) const;
  uint32_t* row(size_t r) { return const_cast<uint32_t*>(std::as_const(*this).row(r)); }

  // Writes the address of each row, top row first, into `rows` (room for
  // every row, cleared to null); rows of no samples are left null. The
  // samples stay the store's.
  void row_pointers(uint32_t** rows);

 private:
  struct Block {
    uint32_t* data;
    size_t capacity;  // samples allocated so far
    bool mapped;      // mapped here rather than taken from malloc
  };
  void free_blocks();
  bool add_block();

  size_t cols_ = 0;
  size_t rows_ = 0;
  size_t rows_per_block_ = 1;
  size_t filled_ = 0;
  // Held with malloc, which fails by returning null: the store never throws.
  Block* blocks_ = nullptr;
  size_t block_count_ = 0;
  size_t block_room_ = 0;
};

}  // namespace lumaro

#endif
