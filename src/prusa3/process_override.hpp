#pragma once

#include <string>

#include "common/json_parse.hpp"

namespace zorvik {

// What one composition's process overrides share: the target (read), the values applied so far
// (native field -> checked value) and the configuration the overrides write into.
struct Prusa3OverrideContext {
    const json& target;
    json& applied;
    json& configuration;
};

// Maps a request key through the process contract's aliases, checks the value against the
// native field and writes it; one native field never takes two different values.
void apply_prusa3_process_override(Prusa3OverrideContext& context, const std::string& key, const json& value);

}  // namespace zorvik
