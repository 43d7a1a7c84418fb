#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parse.hpp"
#include "common/key_set.hpp"

namespace zorvik {

// Where a project's difference list lives and how it is laid out: `offset` head entries (the
// first is the process entry), one entry per slot, then `trailing` tail entries (the first is
// the machine entry). `scoped`: material keys belong in the entry of the slot they changed.
struct DifferenceListLayout {
    std::string key;
    std::uint64_t offset = 0;
    std::uint64_t trailing = 0;
    bool scoped = false;
};

// The layout the target's filament_snapshot gives, read once for every road: difference_list_key
// (non-empty text), filament_slot_offset and trailing_entry_count (integers from 0 to 256) and
// scoped_difference_entries (default false).
DifferenceListLayout read_difference_list_layout(const json& snapshot);

// The difference_list_key alone, for a road that reads the list before the counts are checked.
std::string read_difference_list_key(const json& snapshot);

// offset + slots + trailing, refused where it would not fit in 64 bits.
std::uint64_t difference_list_length(const DifferenceListLayout& layout, std::uint64_t slot_count);

// Refuses a difference list whose entry count is not the one its slot layout gives.
[[noreturn]] void throw_difference_list_mismatch();

// A list read as texts, laid out for `expected` entries: an empty list becomes that many empty
// texts, a list of another length is refused.
std::vector<std::string> lay_out_difference_entries(std::vector<std::string> entries, std::uint64_t expected);

// The keys of one difference-list entry (its text split at ';', trimmed, empties dropped).
KeySet difference_entry_keys(const json& entry);

// Rewrites the entry as its own keys plus the added ones, so its text always comes out normalised.
void add_difference_entry_keys(json& entry, const KeySet& added);

// The project's difference list checked against the slot protocol (offset + slots + trailing
// entries), or a single entry spread into that shape: process keys to entry 0, material keys
// to every slot entry, the machine key to the last entry. Absent gives the protocol length of
// empty texts.
json read_slot_difference_list(const json& project, const DifferenceListLayout& layout);

// Records the changed keys: material keys in every slot entry of a scoped list, the rest in entry 0.
void record_difference_keys(json& project, const KeySet& changed_keys, const DifferenceListLayout& layout);

// Copies the head and tail entries of one difference list onto another of possibly different
// slot count; refuses a list shorter than head or tail rather than indexing past it.
void copy_difference_list_frame(const json& from, json& to, const DifferenceListLayout& layout);

// The head and tail entries of a list laid out for `slot_count` slots; none when its length is another.
struct DifferenceListFrame {
    std::vector<std::string> head;
    std::vector<std::string> tail;
};
std::optional<DifferenceListFrame> difference_list_frame(const std::vector<std::string>& entries,
                                                         const DifferenceListLayout& layout, std::uint64_t slot_count);

// Per per-slot key, the source slot (or none) each output slot's values came from: a plan per key.
using KeySlotPlans = std::map<std::string, std::vector<std::optional<std::uint64_t>>, std::less<>>;

// How the output slots' difference entries are rebuilt from a source list of the layout.
struct DifferenceEntryPlan {
    std::uint64_t source_slot_count = 0;
    // Per output slot: true keeps the slot's own source entry (with its changed keys added).
    std::vector<bool> kept;
};

// The source's head entries, one entry per output slot, the source's tail entries. `changes` holds,
// per output slot, the keys whose values differ from what its source material carries. An output slot
// not kept lists its changed keys and, from every source slot some key's plan draws on for it, the
// keys recorded there that travel: a per-slot key only from the slot its own plan names, any other
// key from each such slot (a per-slot key without a plan of its own, a matrix, never travels).
// Each source entry is split once, however many output slots it reaches.
json rebuild_difference_entries(const std::vector<std::string>& source, const DifferenceListLayout& layout,
                                const DifferenceEntryPlan& plan, const std::vector<KeySet>& changes,
                                const KeySlotPlans& key_plans, const KeySet& slot_keys);

}  // namespace zorvik
