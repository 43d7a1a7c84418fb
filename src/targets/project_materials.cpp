#include <filesystem>

#include "common/unavailable.hpp"
#include "prusa3/native_project.hpp"
#include "project_settings/builtin_source.hpp"
#include "common/project_settings_error.hpp"
#include "project_settings/input_readers.hpp"
#include "targets/data_files.hpp"
#include "targets/packaged_targets.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {

std::string resolve_project_materials(std::string_view request_json, const fs::path& data_root) {
    try {
        const json request = parse_json(request_json);
        const std::string version = require_text_field(request, "application_version", "material selection");
        const std::string slicer_id = require_text_field(request, "slicer_id", "material selection");
        const json target = load_packaged_target_document(slicer_id, version, data_root);
        const fs::path native_root = data_root / "native_project_sources";
        if (is_prusa3_target(target)) throw_unavailable("resolve_project_materials for PrusaSlicer 3");
        const json canonical = read_json_object_file(
            resolve_native_source_path(data_root, "translations/canonical.json"), "canonical data");
        return dump_compact(compose_builtin_native_source(request, canonical, target, native_root, true));
    } catch (const ProjectSettingsError&) {
        throw;
    } catch (const json::exception& error) {
        throw_project_settings_error(std::string("invalid material selection JSON: ") + error.what());
    } catch (const fs::filesystem_error& error) {
        throw_project_settings_error(std::string("native material selection file access failed: ") + error.what());
    }
}

}  // namespace zorvik
