#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace zorvik {

// Which wipe-tower settings values were written as negative zero; the JSON library
// reads the literal "-0" as integer zero, so the sign has to come from the raw text.
struct NegativeZeroScan {
    bool rotation_deg_negative_zero = false;
    // One (x_mm, y_mm) pair per element of the top-level "positions" array.
    std::vector<std::pair<bool, bool>> position_flags;
};

// Both scans expect a text the JSON parser has already accepted; a leading UTF-8
// byte-order mark is skipped. Anything unexpected ends a scan with what it found.

// True when a member named "plate_index" anywhere in the settings is a negative-zero literal.
bool scan_plate_index_negative_zero(std::string_view text);

NegativeZeroScan scan_negative_zero_settings(std::string_view text);

}  // namespace zorvik
