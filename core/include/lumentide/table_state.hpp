// The wavetable of one instance, kept as stored data and as its prepared,
// playable form, with the hand-over of new tables to the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lumencore/result.hpp"
#include "lumensynth/mip_table.hpp"
#include "lumentide/table_data.hpp"

namespace lumentide {

// Success, or the text that says why not (shown to the user as it is).
using Status = lumencore::Result<lumencore::Done, std::string>;
inline Status success() { return lumencore::Done{}; }
inline Status failure(std::string_view text) { return std::string(text); }

inline constexpr std::string_view FRAME_DOESNT_FIT = "That frame doesn't fit the table.";
inline constexpr std::string_view TABLE_DOESNT_FIT = "That table's frames don't fit its shape.";

// The prepared form of a stored table, or null when its frames don't fit its
// shape. Sizes and products are checked; never throws.
lumensynth::MipTablePtr prepare_table(const TableData& table) noexcept;

// Four members, each behind its own plain mutex. Every operation below except
// the `audio_*` ones runs on the host's main thread and may wait. The audio
// thread only ever tries a lock once and never holds two.
// Lock order: the only nesting is data, then current (in set_frame).
// Between operations current is the prepared form of data, except while a
// preview plays (previewing()).
class TableSlots {
 public:
  // Room kept in the retired list so that the audio thread appends without
  // allocating. When it is full the audio thread treats the list as busy.
  static constexpr std::size_t RETIRED_ROOM = 32;

  // Starts from `initial` with its prepared form. `prepared` may be given when
  // the caller already has it (the built-in table is prepared once per process);
  // otherwise it is prepared here. A table that cannot be prepared is a fatal
  // internal error ("built-in table"): only tables known to fit come here.
  explicit TableSlots(TableData initial, lumensynth::MipTablePtr prepared = nullptr);
  TableSlots(const TableSlots&) = delete;
  TableSlots& operator=(const TableSlots&) = delete;

  // ---- main thread -------------------------------------------------------

  // Replaces frame `index`. The new prepared table is built before the stored
  // samples change, so a failure leaves both as they were.
  Status set_frame(std::uint64_t index, std::span<const float> samples);
  // Replaces grid and samples and keeps the name. A table equal to the stored
  // one (same grid, every sample equal as a float) changes nothing.
  Status replace_table_data(std::size_t frame_size, std::size_t rows, std::size_t layers, std::vector<float> samples);
  // Replaces the whole table, name included: prepare, publish, then store.
  // A table over the size budget is refused first (kTableTooLarge); the name
  // is kept to kMaxTableNameBytes.
  Status set_table(TableData table);
  // Replaces the stored name only (kept to kMaxTableNameBytes).
  void rename_table(std::string name);
  // Makes a prepared table current and pending, then frees the retired tables.
  void publish_table(lumensynth::MipTablePtr table);

  // Previews: the editor plays a dialog's result through the instrument
  // without making it the instrument's table. A preview is published like any
  // table but the stored table (saved state, "init") stays as it was; the
  // stored table plays again when the preview ends, when the stored table
  // changes (its edits then start from the stored table, not the preview) or
  // when the editor goes.
  //
  // Plays a table of this grid without storing it (refused over the size budget).
  Status preview_table(std::size_t frame_size, std::size_t rows, std::size_t layers, std::vector<float> samples);
  // Plays the table now playing with frame `index` replaced, without storing it.
  Status preview_frame(std::uint64_t index, std::span<const float> samples);
  // Plays the stored table again; nothing when no preview plays.
  void end_preview();
  // True while a preview plays in place of the stored table.
  bool previewing() const;

  // A copy of the stored table (made under the lock; format it afterwards).
  TableData copy_data() const;
  // Counts the changes of the stored table, the one the saved state holds:
  // it moves exactly when the stored name, grid or samples (bit for bit)
  // change, not for previews nor for a table or frame that repeats what is stored.
  std::uint64_t stored_revision() const;
  // A new reference to the current prepared table.
  lumensynth::MipTablePtr current_table() const;
  // Drops a waiting table (a new engine starts from the current one).
  void drop_pending();
  // Releases every retired table (publication and the editor's close do this).
  void free_retired();
  // Number of tables waiting in the retired list (for tests and diagnostics).
  std::size_t retired_count() const;
  // True while a published table waits for the audio thread.
  bool has_pending() const;

  // ---- audio thread (try each lock once; never wait) ----------------------

  // Takes the waiting table; null when there is none or the lock is busy.
  lumensynth::MipTablePtr audio_take_pending() noexcept;
  // Appends `table` to the retired list without allocating and returns true;
  // returns false (and leaves `table` as it was) when the lock is busy or the
  // reserved room is used up.
  bool audio_try_retire(lumensynth::MipTablePtr& table) noexcept;

  // Direct access to the locks, for tests that hold them to show that the
  // audio thread does not wait.
  std::mutex& pending_mutex() noexcept { return pending_lock_; }
  std::mutex& retired_mutex() noexcept { return retired_lock_; }

 private:
  mutable std::mutex retired_lock_;
  std::vector<lumensynth::MipTablePtr> retired_;  // guarded by retired_lock_; room reserved up front
  mutable std::mutex data_lock_;
  TableData data_;  // guarded by data_lock_
  // A preview plays: current_ is not the prepared form of data_. Guarded by data_lock_.
  bool previewing_ = false;
  std::uint64_t stored_revision_ = 0;  // guarded by data_lock_
  mutable std::mutex current_lock_;
  lumensynth::MipTablePtr current_;  // guarded by current_lock_; never null
  mutable std::mutex pending_lock_;
  lumensynth::MipTablePtr pending_;  // guarded by pending_lock_
};

}  // namespace lumentide
