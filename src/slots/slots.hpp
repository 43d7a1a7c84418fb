#pragma once

// The slot room: what other rooms use of it. Per-slot keys and their shapes, the difference-list
// layout, the plans that say which source slot fills each output slot and the movers that apply
// them to every per-slot structure, the flush matrix and its compact form, and the slot caps.
#include "slots/compact_matrix.hpp"
#include "slots/difference_list.hpp"
#include "slots/flush_matrix.hpp"
#include "slots/projection.hpp"
#include "slots/slot_arrays.hpp"
#include "slots/slot_keys.hpp"
#include "slots/slot_limits.hpp"
#include "slots/slot_movers.hpp"
#include "slots/surplus_slots.hpp"
#include "slots/variant_reduction.hpp"
