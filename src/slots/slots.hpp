#pragma once

// The slot room: per-slot keys and their shapes, difference lists, the plans and movers that fill
// output slots, flush matrices and their compact form, slot counts reduced to the target's, slot caps.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_parse.hpp"
#include "common/json_text_writer.hpp"
#include "common/key_set.hpp"
#include "common/key_table.hpp"
#include "common/slot_cap.hpp"

namespace zorvik {

// A count above the cap fails with "<member> must not hold more than 256 <items>".
void check_slot_count(std::uint64_t count, std::string_view member, std::string_view items);

// How a project lays out a per-slot key: one group per slot, one square block per slot pair, or
// each slot's position number.
enum class SlotKeyShape { per_slot, matrix, slot_index };
struct SlotKeyShapes {
    KeyTable<SlotKeyShape> by_key;  // sorted by key, one entry each
};
// The shape an array rule's selection gives its keys.
SlotKeyShape selection_shape(std::string_view selection);

// The keys of every array rule of the snapshot (views into it), with their shape (a later
// rule's for a key named twice). The fixed
// material keys miss some per-slot settings of some slicers (chamber, retraction and fan
// settings); projected without these, such arrays would keep the source's slot count.
SlotKeyShapes snapshot_slot_keys(const json& filament_snapshot);

// Which keys count as per slot where the target's rules do not name them: the material keys, or
// those and the extruder-change keys (the merge moves the latter only where the rules name them).
enum class FixedSlotKeys { material, all };

// Whether a project key is per slot, and of what shape: the flush matrix and a key the rules
// declare a matrix are square blocks; filament_self_index and a key declared as slot numbers number
// the slots; the flush vector, any other declared key and the fixed per-slot keys hold one group
// per slot; none for every other key.
std::optional<SlotKeyShape> classify_slot_key(std::string_view key, const SlotKeyShapes& declared,
                                              FixedSlotKeys fixed = FixedSlotKeys::all);

// A slot-pair matrix whose cells are all texts, held as one value instead of a node per cell (a
// 256-slot palette has 65,536 cells): a binary value of a private subtype holding each distinct
// cell's written text and every cell's index among them. A per-slot array of texts that only
// passes through the composition is held the same way (one cell per slot). No parsed input holds
// a binary value, so only the composition makes one. A document holding one is written by
// write_project_text and read only through the functions below; every other reader gets the
// ordinary array first.

// How a matrix that the system builds is held: an ordinary array, or one compact value where
// nothing but these readers sees the project's matrix again before the project is written.
enum class MatrixForm { array, compact };

// The cells of a compact matrix to make.
struct MatrixCells {
    std::vector<std::string> texts;    // each distinct cell as compact JSON text
    std::vector<std::uint32_t> cells;  // each cell's index into `texts`, row by row
};

json compact_matrix(const MatrixCells& cells);

// Either form above.
bool is_compact_matrix(const json& value);

// Cells of a compact matrix.
std::size_t compact_matrix_size(const json& matrix);

// Every cell's index into compact_matrix_texts, in order.
std::vector<std::uint32_t> compact_matrix_cells(const json& matrix);

// The distinct cells' written texts, indexed as compact_matrix_cells answers.
std::vector<std::string_view> compact_matrix_texts(const json& matrix);

// The matrix of the given cells (null where a cell has none): compact when asked and every cell
// is a text, else the ordinary array of copies.
json matrix_of_cells(const std::vector<const json*>& cells, MatrixForm form);

// The ordinary array of texts the matrix stands for.
json expand_compact_matrix(const json& matrix);

// Replaces every compact matrix among an object's members by its ordinary array.
void expand_compact_matrices(json& project);

// At least the room the compact matrices among an object's members take written, even escaped
// inside a string, so that a text holding them can be given its room at once.
std::size_t compact_matrices_room(const json& project);

// Writes the compact JSON text of a value whose members may be compact matrices: what the
// library writes for the value with each matrix expanded.
void write_project_text(const json& project, CompactTextWriter& writer);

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

// The matrix is slots x slots per nozzle, so both counts are capped before anything is built.
void check_flush_counts(std::uint64_t slot_count, std::uint64_t nozzle_count);

// Replaces flush_volumes_matrix by `nozzle_count` equal blocks derived from a vector of two
// volumes per slot; writes nothing unless the vector holds exactly 2 * slot_count entries.
void build_flush_matrix(json& project, std::uint64_t slot_count, std::uint64_t nozzle_count,
                        MatrixForm form = MatrixForm::array);

// Whether build_flush_matrix would write a matrix; refuses what it refuses, writing nothing.
bool flush_matrix_buildable(const json& project, std::uint64_t slot_count, std::uint64_t nozzle_count);

// The target's default volume between two different slots (the sum of its load and unload
// volumes, as build_flush_matrix writes it), or null when the target has no flush defaults.
json default_flush_cell(const json& package_dialect);

// The largest element count among the arrays filament_type, filament_settings_id,
// filament_vendor and filament_ids; 0 when none is an array.
std::uint64_t project_slot_count(const json& project);

// The first slot naming PLA and not PETG, else the first not naming PETG, looked up in
// filament_type and then filament_settings_id; 0 when neither gives one.
std::uint64_t default_source_slot(const json& project);

// `count` copies of the value.
json repeat_value(const json& value, std::uint64_t count);

// A per-slot array of `slots` groups of `group` values each, cut to the first `width` values of
// every group (a slot saved once per extruder variant keeps its first variant). Every slot's
// values must be present.
json keep_first_slot_entries(const json& values, std::uint64_t slots, std::uint64_t group, std::uint64_t width);

// Each slot's group of the array becomes its position number ("1", "2", ...).
void number_slot_groups(json& array, std::uint64_t slots);

// Which source slot fills each output slot. A compact plan's output holds exactly these slots; a
// preserving plan overwrites the source's first slots with them and keeps the rest.
struct SlotProjectionPlan {
    std::vector<std::uint64_t> source_slots;
    std::uint64_t source_slot_count = 0;
    bool compact = true;
};

// What the target says about a project's per-slot structures beyond the material keys.
struct SlotStructureRules {
    // A difference list of a foreign length is refused rather than kept where the layout is scoped.
    DifferenceListLayout difference_list;
    // Keys the target's snapshot rules name, with their shape.
    SlotKeyShapes declared_keys;
    // The matrix cell between two different output slots that take one source slot; null keeps
    // the source's (a slot's own "0").
    json repeated_pair_cell;
};

// The first k rows and columns of every whole n x n block of a flat matrix.
json truncate_square_matrix(const json& matrix, std::uint64_t n, std::uint64_t k);

// Copies every whole e x e block of `matrix` into the first e rows and columns of the matching n x n
// block of `grown` (n not below e): the source's cells between the slots it had; the others stay.
void overlay_square_matrix(json& grown, const json& matrix, std::uint64_t e, std::uint64_t n);

// inherits_group for the output slots: the source's head and tail parents around each output
// slot's parent, the empty text for an output slot without a source slot.
json select_inherits_group(const json& group, const std::vector<std::optional<std::uint64_t>>& slots);

// Moves every per-slot structure of the project onto the plan, reading each from `source` (the
// project as it was, or the project itself: each key is read only before it is replaced): the per-slot arrays group by group (material keys, the extruder-change keys,
// the flush vector and every key the rules declare), the flush matrix (and declared matrix keys)
// row and column, inherits_group between its head and tail, the difference list's slot entries
// between its head and tail entries, and slot-index keys, which number the output slots. Output
// slots the source never had lose the flush vector and matrix, which the flush defaults rebuild.
// The one-source case of the slot movers: each output slot has exactly one supplier.
void apply_slot_plan(json& project, const json& source, const SlotProjectionPlan& plan,
                     const SlotStructureRules& rules);

// One slot of one source project: the source's position in the plan and the slot's index in it.
struct SourceSlot {
    std::size_t source = 0;
    std::uint64_t slot = 0;
};

// Which source slots fill each output slot, read from one or several source projects. Several
// sources may supply one output slot (their values must then agree); an output slot that none
// supplies takes a fallback's values, laid out for the output slots.
struct SlotSupplyPlan {
    std::vector<std::uint64_t> source_slot_counts;
    // Per output slot, every source slot supplying it, in ascending source order.
    std::vector<std::vector<SourceSlot>> suppliers;
    // Per source, its (source slot, output slot) pairs in the order the source names them.
    std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> mappings;
};

// A plan of one source: output slot i takes source slot slots[i], or nothing where it has none.
SlotSupplyPlan one_source_plan(std::uint64_t source_slot_count, const std::vector<std::optional<std::uint64_t>>& slots);

// Adds a source with its (source slot, output slot) pairs; sources are added in ascending order.
void add_plan_source(SlotSupplyPlan& plan, std::uint64_t slot_count,
                     std::vector<std::pair<std::uint64_t, std::uint64_t>> mappings);

// Where each slot's entries lie in one source's per-slot array.
struct SlotGroups {
    const json* values = nullptr;  // null: the source does not supply the key
    std::uint64_t width = 1;       // entries per slot
    bool shared = false;           // one group serves every slot (an array of one entry)
    // Uneven groups: each slot's first entry, the last group running to the array's end.
    std::vector<std::size_t> starts;
    // Entries taken from the front of each slot's group (0: the whole group): a slot saved once
    // per extruder variant gives only its first variant.
    std::uint64_t taken = 0;
};

// How one per-slot key is read. The hooks may refuse by throwing; each source is read once, when
// it is first consulted for an output slot, so a source no output slot consults is never checked.
struct SlotGroupRead {
    std::function<SlotGroups(std::size_t source, std::uint64_t output)> source_groups;
    // Read at the first output slot no source supplied, after every supplier was consulted.
    std::function<SlotGroups()> fallback_groups;
    // Rewrites a supplier's values before they are compared (may be empty).
    std::function<void(std::uint64_t output, const SourceSlot& supplier, json::array_t& values)> adjust;
    // Called when a supplier's values differ from those of the output slot's first supplier.
    std::function<void(std::uint64_t output, std::size_t first, std::size_t other)> conflict;
    // Each entry becomes its output slot's number ("1", "2", ...) instead of a copied value.
    bool number_slots = false;
};

// The per-slot array of the output slots, group by group in output slot order.
json gather_slot_groups(const SlotSupplyPlan& plan, const SlotGroupRead& read);

// One source's slot-pair matrix: `blocks` blocks of slots x slots cells.
struct MatrixBlocks {
    const json* values = nullptr;  // null: the source does not supply the key; may be a compact matrix
    std::uint64_t slots = 0;
    std::uint64_t blocks = 0;
};

// How a slot-pair matrix is read. Cell (row, column) comes from every source supplying both slots,
// in source order; a cell no source holds takes the fallback's cell (row, column).
struct SquareMatrixRead {
    std::function<MatrixBlocks(std::size_t source)> source_blocks;
    std::function<MatrixBlocks()> fallback_blocks;
    // Called when a source's cell differs from the one the previous source gave.
    std::function<void(std::uint64_t row, std::uint64_t column, std::size_t previous, std::size_t source)> conflict;
    // Names the member in the refusal of more than 256 blocks; empty where the input bounds them.
    std::string block_cap_member;
    // Cell between two different output slots that take one slot of one source; null keeps the source's.
    json repeated_pair_cell;
    // A matrix of texts only comes back compact when asked; any other stays an array.
    MatrixForm form = MatrixForm::array;
};

// The output slots' matrix; an empty array when no cell was read.
json gather_square_matrix(const SlotSupplyPlan& plan, const SquareMatrixRead& read);

// inherits_group for the output slots: the head and tail of `frame`, and per output slot the
// parent its first supplier holds (groups[source], one parent per slot between head and tail) or
// the empty text where no supplier holds one.
json gather_inherits_group(const SlotSupplyPlan& plan, const std::vector<const json*>& groups, const json& frame);

// How a difference list is read: `offset` head entries, one entry per slot, `trailing` tail entries.
struct DifferenceEntryRead {
    DifferenceListLayout layout;
    // Each source's list, read (and checked) in source order before its slot entries are taken.
    std::function<const json&(std::size_t source)> source_list;
    // Entries compared and written as sorted key sets, each output slot's with `added` keys.
    bool as_key_sets = false;
    const std::vector<KeySet>* added = nullptr;
    // Called when a source's key set for an output slot differs from an earlier source's.
    std::function<void(std::uint64_t output)> conflict;
};

// The first source's head entries, one entry per output slot, the first source's tail entries.
json gather_difference_entries(const SlotSupplyPlan& plan, const DifferenceEntryRead& read);

// A per-slot array that does not fit the slots it is read for fails with
// "project.<key> does not match its declared filament array shape".
[[noreturn]] void throw_slot_array_shape_error(std::string_view key);
// "project.<key> does not match its declared filament matrix shape".
[[noreturn]] void throw_slot_matrix_shape_error(std::string_view key);

// Slicers save some per-slot structures for more slots than the project holds (their default
// four-slot flush block beside one filament): each keeps the entries of the project's own slots,
// counted by filament_settings_id. The flush vector keeps its first load and unload volume pairs and
// a square flush matrix the top-left block (of each nozzle's block); a surplus flush structure that
// does not hold numbers is refused. A one-slot project's per-slot array keeps its first value, or its
// first slot's variant group where filament_self_index names one. A null per-slot value is refused.
void drop_surplus_slot_entries(json& project);

// True when the target's filament snapshot rules number each slot's extruder variants
// (filament_self_index under a slot_index rule): such a target reads several values per slot.
bool reads_slot_variants(const json& filament_snapshot);

// For a target that reads one value per slot: every per-slot array holding one value per extruder
// variant (as many as filament_self_index, which names each value's slot) keeps each slot's first
// variant, and filament_self_index becomes "1", "2", ... A project whose filament_self_index does
// not name its slots in order, or holds one entry per slot already, stays as it is.
void keep_first_variant_per_slot(json& project);

// Every per-extruder array (the filament keys and the extruder-change keys) holding a whole number
// of entries above one per slot for `slots` slots keeps each slot's first entry; the flush vector
// keeps each slot's load and unload volume.
void keep_first_entry_per_slot(json& project, std::uint64_t slots);

}  // namespace zorvik
