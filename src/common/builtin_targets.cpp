#include "common/builtin_targets.hpp"

namespace zorvik {
namespace {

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
      "application_version": "3.0.0-alpha12",
      "filename": "prusa-slicer-3.0.0-alpha12.json",
      "template_import": true,
      "legacy_import_slot": false
    }
  ]
})";

}  // namespace

const nlohmann::json& builtin_target_list() {
    static const nlohmann::json targets = nlohmann::json::parse(builtin_targets_text).at("targets");
    return targets;
}

}  // namespace zorvik
