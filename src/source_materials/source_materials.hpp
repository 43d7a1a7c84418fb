#pragma once

// What the other rooms use of the source materials; every other header of the room is its own.
#include "source_materials/auto_binding.hpp"
#include "source_materials/flush_volumes.hpp"
#include "source_materials/identity_synthesis.hpp"
#include "source_materials/material_identity.hpp"
#include "source_materials/merge_plan.hpp"
#include "source_materials/merged_project.hpp"
#include "source_materials/process_overrides.hpp"
#include "source_materials/slot_selection.hpp"
#include "source_materials/source_composition.hpp"
#include "source_materials/source_project_checks.hpp"
