// The instance's wavetable: stored data, prepared form, publication, retirement.
#include "lumentide/table_state.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "lumentide/size_budget.hpp"

namespace lumentide {

using lumensynth::MipTablePtr;

namespace {

// Every sample equal as a float (+0 equals -0, a NaN never equals anything),
// compared block by block in plain vector loops.
bool same_samples(std::span<const float> a, std::span<const float> b) {
  if (a.size() != b.size()) return false;
  constexpr std::size_t kBlock = 256;
  std::size_t i = 0;
  // Each block ORs its comparisons together without a branch, so the inner loop can vectorize and
  // the early exit only happens between blocks. For 600 samples there are two blocks of 256, then
  // 88 samples compared one by one.
  for (; i + kBlock <= a.size(); i += kBlock) {
    unsigned differ = 0;
    for (std::size_t j = i; j < i + kBlock; ++j) differ |= a[j] != b[j] ? 1u : 0u;
    if (differ != 0) return false;
  }
  for (; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The same bytes in the saved state: every field, and the samples bit for bit.
bool same_stored(const TableData& a, const TableData& b) {
  // This compares bytes, unlike same_samples, so -0 against +0 counts as a change, and identical
  // NaN bits count as the same.
  return a.name == b.name && a.frame_size == b.frame_size && a.rows == b.rows && a.layers == b.layers &&
         a.data.size() == b.data.size() &&
         (a.data.empty() || std::memcmp(a.data.data(), b.data.data(), a.data.size() * sizeof(float)) == 0);
}

}  // namespace

MipTablePtr prepare_table(const TableData& table) noexcept {
  // A frame needs at least two samples, and the data must split into whole frames. The frame count
  // must divide by rows times layers, where zero rows or layers count as one. Example: 16 samples
  // with frame size 8 give 2 frames; that fits 1 row and 1 layer, but with 3 rows 2 % 3 leaves 1,
  // so it is refused.
  if (table.frame_size < 2 || table.data.size() % table.frame_size != 0) return nullptr;
  const auto cells = checked_mul(std::max<std::size_t>(table.rows, 1), std::max<std::size_t>(table.layers, 1));
  if (!cells || (table.data.size() / table.frame_size) % *cells != 0) return nullptr;
  // An allocation failure while building the mip levels becomes null instead of escaping this
  // noexcept function.
  try {
    return lumensynth::mip_table_from_samples(table.data, table.frame_size, table.rows, table.layers);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

TableSlots::TableSlots(TableData initial, MipTablePtr prepared) : data_(std::move(initial)) {
  if (!prepared) prepared = prepare_table(data_);
  // The instance cannot run without a playable table, so if preparing the initial data also fails,
  // the process aborts.
  if (!prepared) {
    std::fputs("lumentide: fatal internal error: built-in table\n", stderr);
    std::abort();
  }
  current_ = std::move(prepared);
  // The retired list's room is reserved once, so the audio thread can push into it without
  // allocating.
  retired_.reserve(RETIRED_ROOM);
}

Status TableSlots::set_frame(std::uint64_t index, std::span<const float> samples) {
  MipTablePtr next;
  {
    std::lock_guard data_guard(data_lock_);
    const std::size_t n = data_.frame_size;
    if (n == 0 || samples.size() != n) return failure(FRAME_DOESNT_FIT);
    // The frame at index spans index*n up to (index+1)*n, and the end is computed with an overflow
    // check. With n=8 and 16 samples, index 1 ends at 16 and fits, while index 2 ends at 24 and is
    // refused.
    const auto end = index < SIZE_MAX ? checked_mul(static_cast<std::size_t>(index) + 1, n) : std::nullopt;
    if (!end || *end > data_.data.size()) return failure(FRAME_DOESNT_FIT);
    const auto at = data_.data.begin() + static_cast<std::ptrdiff_t>(*end - n);
    // This is checked before any copy, so the stored revision only counts real changes.
    const bool changes = std::memcmp(&*at, samples.data(), n * sizeof(float)) != 0;
    if (previewing_) {
      // The table playing is a preview: the edit starts from the stored table.
      TableData edited = data_;
      std::copy(samples.begin(), samples.end(), edited.data.begin() + (at - data_.data.begin()));
      next = prepare_table(edited);
      if (!next) return failure(FRAME_DOESNT_FIT);
      data_.data = std::move(edited.data);
      previewing_ = false;
    } else {
      {
        // Holding current_lock_ keeps current_ from being swapped while its one frame is rebuilt.
        std::lock_guard current_guard(current_lock_);
        try {
          next = lumensynth::with_frame_replaced(*current_, static_cast<std::size_t>(index), samples);
        } catch (const std::bad_alloc&) {
          next = nullptr;
        }
      }
      // Only a prepared frame is stored, so stored and prepared tables stay alike.
      if (!next) return failure(FRAME_DOESNT_FIT);
      std::copy(samples.begin(), samples.end(), at);
    }
    if (changes) ++stored_revision_;
  }
  // The new table is published after data_lock_ is released.
  publish_table(std::move(next));
  return success();
}

Status TableSlots::replace_table_data(std::size_t frame_size, std::size_t rows, std::size_t layers,
                                      std::vector<float> samples) {
  std::string name;
  {
    std::lock_guard guard(data_lock_);
    const bool same = frame_size == data_.frame_size && rows == data_.rows && layers == data_.layers &&
                      same_samples(samples, data_.data);
    // An identical table does nothing, unless a preview is playing; then setting the stored table
    // again ends the preview. The stored name is kept.
    if (same && !previewing_) return success();
    name = data_.name;
  }
  return set_table(TableData{std::move(name), frame_size, rows, layers, std::move(samples)});
}

Status TableSlots::set_table(TableData table) {
  // Size, name cap and preparation all come before any change, so a failure leaves both the stored
  // and the playing table as they were.
  if (!table_size_fits(table.data.size())) return failure(kTableTooLarge);
  table.name = capped_table_name(std::move(table.name));
  MipTablePtr prepared = prepare_table(table);
  if (!prepared) return failure(TABLE_DOESNT_FIT);
  publish_table(std::move(prepared));
  // old takes the previous data, so its samples are freed only when it leaves scope after the
  // lock.
  TableData old;
  {
    std::lock_guard guard(data_lock_);
    if (!same_stored(data_, table)) ++stored_revision_;
    old = std::exchange(data_, std::move(table));
    previewing_ = false;
  }
  return success();  // the old samples are released here, outside the lock
}

Status TableSlots::preview_table(std::size_t frame_size, std::size_t rows, std::size_t layers,
                                 std::vector<float> samples) {
  if (!table_size_fits(samples.size())) return failure(kTableTooLarge);
  // A preview is prepared and played with an empty name but never stored, so data_ and its
  // revision stay as they were.
  MipTablePtr prepared = prepare_table(TableData{{}, frame_size, rows, layers, std::move(samples)});
  if (!prepared) return failure(TABLE_DOESNT_FIT);
  publish_table(std::move(prepared));
  std::lock_guard guard(data_lock_);
  previewing_ = true;
  return success();
}

Status TableSlots::preview_frame(std::uint64_t index, std::span<const float> samples) {
  MipTablePtr next;
  {
    std::lock_guard guard(current_lock_);
    // The edit applies to whatever is playing, including an earlier preview, so the index is
    // checked against the prepared table's frame count.
    if (index >= current_->frame_count()) return failure(FRAME_DOESNT_FIT);
    try {
      next = lumensynth::with_frame_replaced(*current_, static_cast<std::size_t>(index), samples);
    } catch (const std::bad_alloc&) {
      next = nullptr;
    }
  }
  if (!next) return failure(FRAME_DOESNT_FIT);
  publish_table(std::move(next));
  std::lock_guard guard(data_lock_);
  previewing_ = true;
  return success();
}

void TableSlots::end_preview() {
  MipTablePtr stored;
  {
    std::lock_guard guard(data_lock_);
    if (!previewing_) return;
    stored = prepare_table(data_);
    if (!stored) return;  // cannot happen: the stored table was prepared when it was stored
    previewing_ = false;
  }
  publish_table(std::move(stored));
}

bool TableSlots::previewing() const {
  std::lock_guard guard(data_lock_);
  return previewing_;
}

void TableSlots::rename_table(std::string name) {
  name = capped_table_name(std::move(name));
  std::lock_guard guard(data_lock_);
  if (data_.name == name) return;
  data_.name = std::move(name);
  ++stored_revision_;
}

std::uint64_t TableSlots::stored_revision() const {
  std::lock_guard guard(data_lock_);
  return stored_revision_;
}

void TableSlots::publish_table(MipTablePtr table) {
  if (!table) return;
  // The same table goes into both current_, for callers outside the audio thread, and pending_,
  // for the audio thread to take, so one reference is copied first.
  MipTablePtr second = table;
  MipTablePtr released;
  {
    std::lock_guard guard(current_lock_);
    released = std::exchange(current_, std::move(table));
  }
  released.reset();  // freed here unless an engine or the pending slot still holds it
  {
    std::lock_guard guard(pending_lock_);
    released = std::exchange(pending_, std::move(second));
  }
  released.reset();
  // Each publish also frees the tables the audio thread has retired since the last one.
  free_retired();
}

void TableSlots::free_retired() {
  std::vector<MipTablePtr> taken;
  {
    std::lock_guard guard(retired_lock_);
    if (retired_.empty()) return;
    taken.reserve(retired_.size());
    for (auto& t : retired_) taken.push_back(std::move(t));
    retired_.clear();  // keeps its room
  }
  // `taken` releases its references here, without holding the lock the audio thread tries.
}

TableData TableSlots::copy_data() const {
  std::lock_guard guard(data_lock_);
  return data_;
}

MipTablePtr TableSlots::current_table() const {
  std::lock_guard guard(current_lock_);
  return current_;
}

void TableSlots::drop_pending() {
  MipTablePtr released;
  {
    std::lock_guard guard(pending_lock_);
    // The table taken out is released when released leaves scope, after the lock.
    released = std::move(pending_);
    pending_ = nullptr;
  }
}

std::size_t TableSlots::retired_count() const {
  std::lock_guard guard(retired_lock_);
  return retired_.size();
}

bool TableSlots::has_pending() const {
  std::lock_guard guard(pending_lock_);
  return pending_ != nullptr;
}

MipTablePtr TableSlots::audio_take_pending() noexcept {
  // Called on the audio thread, this never blocks. It returns null when the lock is busy or
  // nothing is waiting, and the table is then taken on a later block.
  std::unique_lock guard(pending_lock_, std::try_to_lock);
  if (!guard.owns_lock()) return nullptr;
  return std::move(pending_);  // leaves the slot empty
}

bool TableSlots::audio_try_retire(MipTablePtr& table) noexcept {
  std::unique_lock guard(retired_lock_, std::try_to_lock);
  // The table is refused, and stays with the caller, when the lock is busy or the reserved room is
  // full.
  if (!guard.owns_lock() || retired_.size() >= retired_.capacity()) return false;
  retired_.push_back(std::move(table));  // within the reserved room: no allocation
  return true;
}

}  // namespace lumentide
