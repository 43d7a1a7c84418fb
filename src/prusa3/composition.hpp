#pragma once

#include <filesystem>
#include <string>

#include "common/json_parse.hpp"
#include "prusa3/catalog.hpp"

namespace zorvik {

// The composition result of a PrusaSlicer 3 target: the native project keeps its hardware; the
// request selects, checks and overrides only what the native configuration allows.
json compose_prusa3_project_settings(json base_project, const json& request, const json& target);

// The same from the catalog configuration of the request's machine and nozzle.
json compose_prusa3_builtin_source(const json& request, const json& target, Prusa3CatalogReading& catalog);

// Whether the built-in composition of `request` reads the target's process contract within: a
// process override or a merge does; every other step only finds the contract.
bool prusa3_request_reads_process_contract(const json& request);

}  // namespace zorvik
