/*
 * Builds a built-in project source from JSON texts. compose_builtin_project_settings loads the
 * packaged target for the request's slicer and version, and the canonical translations, from the
 * data root. It passes them with the raw request to compose_builtin_source_json, which parses all
 * three and picks a composer. prusa3 targets first resolve any source materials and go to the
 * prusa3 composer; every other target goes to the native composer. Failures inside that call are
 * reported under the two labels given to translate_data_failures.
 */
#include <filesystem>

#include "common/input_readers.hpp"
#include "common/project_settings_error.hpp"
#include "project_settings/builtin_source.hpp"
#include "project_settings/project_settings.hpp"
#include "project_settings/wipe_tower_request.hpp"
#include "prusa3/composition.hpp"
#include "prusa3/native_project.hpp"
#include "targets/data_files.hpp"
#include "targets/project_materials.hpp"
#include "targets/targets.hpp"

namespace fs = std::filesystem;

namespace zorvik {

std::string compose_builtin_source_json(std::string_view request_json, std::string_view canonical_json,
                                        std::string_view target_json, const fs::path& native_sources_root) {
    return translate_data_failures("built-in project source", "native project source", [&] {
        json request = parse_json(request_json);
        // The hand-over serialises the request again, where a parsed "-0" would lose its sign.
        keep_request_negative_zeros(request);
        const json canonical = parse_json(canonical_json);
        const json target = parse_json(target_json);
        if (is_prusa3_target(target)) {
            // Materials are resolved only when the request names a non-empty, non-null
            // source_materials.
            if (request.is_object() && request.contains("source_materials") && !request.at("source_materials").is_null() &&
                !request.at("source_materials").empty()) {
                json resolution = resolve_prusa3_materials(request, target, native_sources_root);
                if (!resolution.at("ready").get<bool>()) {
                    // When resolution is not ready, the first issue's message is thrown, with the
                    // whole resolution as detail.
                    const std::string message = resolution.at("issues").at(0).at("message").get<std::string>();
                    throw ProjectSettingsError(message, dump_compact(resolution));
                }
            }
            return dump_compact(compose_prusa3_builtin_source(request, target, native_sources_root));
        }
        // Only the native road needs all three documents to be objects.
        if (!request.is_object() || !canonical.is_object() || !target.is_object()) {
            throw_project_settings_error("built-in project source inputs must be JSON objects");
        }
        return dump_compact(compose_builtin_native_source(request, canonical, target, native_sources_root, false));
    });
}

std::string compose_builtin_project_settings(std::string_view request_json, const fs::path& data_root) {
    const json request = parse_json(request_json);
    const std::string version = request.at("application_version").get<std::string>();
    const std::string slicer_id = request.at("slicer_id").get<std::string>();
    std::string target_text;
    std::string canonical_text;
    try {
        target_text = load_packaged_target(slicer_id, version, data_root);
        // Both files are read before composing, so a missing file fails before any parsing of the
        // target.
        canonical_text = read_file_text(resolve_native_source_path(data_root, "translations/canonical.json"));
    } catch (const fs::filesystem_error& error) {
        // The entry reads the data itself; a file-system failure names the road, not the platform call.
        throw_project_settings_error(std::string("native project source file access failed: ") + error.what());
    }
    // The raw request text is handed on and parsed again inside.
    return compose_builtin_source_json(request_json, canonical_text, target_text, data_root / "native_project_sources");
}

}  // namespace zorvik
