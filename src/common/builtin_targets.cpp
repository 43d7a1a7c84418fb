/*
 * Supplies the fixed list of built-in slicer targets as one JSON array. The array is parsed from
 * embedded text once per process, and the PrusaSlicer entry is completed from the shared version
 * constant. Every caller gets a reference to the same array.
 */
#include "common/builtin_targets.hpp"

#include <string>

namespace zorvik {
namespace {

// There are eight entries in a fixed order. Only the PrusaSlicer entry leaves out
// application_version and filename, which are added after parsing.
constexpr const char* builtin_targets_text = R"({
  "targets": [
    {
      "slicer_id": "BambuStudio",
      "application_version": "02.08.02.61",
      "filename": "bambu-studio-02.08.02.61.json",
      "template_import": true
    },
    {
      "slicer_id": "OrcaSlicer",
      "application_version": "2.4.2",
      "filename": "orca-slicer-2.4.2.json",
      "template_import": true
    },
    {
      "slicer_id": "QIDIStudio",
      "application_version": "02.07.02.60",
      "filename": "qidi-studio-02.07.02.60.json",
      "template_import": true
    },
    {
      "slicer_id": "ElegooSlicer",
      "application_version": "1.5.3.5",
      "filename": "elegoo-slicer-1.5.3.5.json",
      "template_import": true
    },
    {
      "slicer_id": "AnycubicSlicerNext",
      "application_version": "2.0.0.3",
      "filename": "anycubic-slicer-next-2.0.0.3.json",
      "template_import": true
    },
    {
      "slicer_id": "FlashStudio",
      "application_version": "1.7.18",
      "filename": "flash-studio-1.7.18.json",
      "template_import": false
    },
    {
      "slicer_id": "SnapmakerOrca",
      "application_version": "2.4.0",
      "filename": "snapmaker-orca-2.4.0.json",
      "template_import": true
    },
    {
      "slicer_id": "PrusaSlicer",
      "template_import": true,
      "legacy_import_slot": false
    }
  ]
})";

// PrusaSlicer 3's version and file name come from the one version constant.
nlohmann::json read_builtin_targets() {
    nlohmann::json targets = nlohmann::json::parse(builtin_targets_text).at("targets");
    for (nlohmann::json& target : targets) {
        // Only the PrusaSlicer entry is changed. at() throws if an entry has no slicer_id, and
        // every entry in the text has one.
        if (target.at("slicer_id") != "PrusaSlicer") continue;
        const std::string version = prusa3_application_version;
        target["application_version"] = version;
        // With the constant "3.0.0-alpha12" this yields "prusa-slicer-3.0.0-alpha12.json".
        target["filename"] = "prusa-slicer-" + version + ".json";
    }
    return targets;
}

}  // namespace

const nlohmann::json& builtin_target_list() {
    // The function-local static is built on the first call only, and C++ makes that initialization
    // thread-safe. If parsing threw, the static stays unbuilt and the next call tries again.
    static const nlohmann::json targets = read_builtin_targets();
    return targets;
}

}  // namespace zorvik
