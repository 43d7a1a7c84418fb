#include "targets/data_files.hpp"

#include <array>
#include <fstream>
#include <system_error>

#include "common/input_readers.hpp"

namespace fs = std::filesystem;

namespace zorvik {
namespace {

bool has_drive_prefix(std::string_view relative) {
    const auto letter = static_cast<unsigned char>(relative.size() >= 2 ? relative[0] : '\0');
    return ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && relative[1] == ':';
}

bool is_not_found(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::filename_too_long || error == std::errc::invalid_argument;
}

template <typename Parse>
json checked_object(Parse parse, std::string_view label) {
    json parsed;
    try {
        parsed = parse();
    } catch (const json::exception& error) {
        throw_project_settings_error("invalid " + std::string(label) + " JSON: " + error.what());
    }
    if (!parsed.is_object()) throw_project_settings_error(std::string(label) + " must be a JSON object");
    return parsed;
}

}  // namespace

fs::path resolve_native_source_path(const fs::path& root, std::string_view relative) {
    const std::string quoted(relative);
    if (relative.empty()) throw_project_settings_error("native source path must be relative: " + quoted);
    // Data files use either separator, whatever the platform.
    std::string generic(relative);
    for (char& c : generic) {
        if (c == '\\') c = '/';
    }
    const fs::path path(generic);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory() || has_drive_prefix(relative)) {
        throw_project_settings_error("native source path must be relative: " + quoted);
    }
    for (const fs::path& element : path) {
        if (element == "." || element == "..") {
            throw_project_settings_error("native source path contains traversal: " + quoted);
        }
    }
    // The system would cut the name at a NUL byte and open another file: an invalid name is not found.
    if (relative.find('\0') != std::string_view::npos) {
        throw_project_settings_error("native source profile is missing: " + quoted);
    }
    // Without a link below the root no element can lead out of it, so the path is checked one
    // element at a time; only a link costs resolving both paths whole.
    fs::path joined = root;
    fs::file_status status;
    std::error_code error;
    for (const fs::path& element : path) {
        joined /= element;
        status = fs::symlink_status(joined, error);
        if (error || fs::is_symlink(status)) break;
    }
    if (!fs::is_symlink(status)) {
        if (error && !is_not_found(error)) throw fs::filesystem_error("status", joined, error);
        if (error || !fs::is_regular_file(status)) {
            throw_project_settings_error("native source profile is missing: " + quoted);
        }
        return joined;
    }
    const fs::path candidate = fs::weakly_canonical(root / path);
    const fs::path base = fs::weakly_canonical(root);
    const fs::path relation = candidate.lexically_relative(base);
    if (relation.empty() || relation.is_absolute() || *relation.begin() == "..") {
        throw_project_settings_error("native source path escapes its data root: " + quoted);
    }
    status = fs::status(candidate, error);
    if (error && !is_not_found(error)) throw fs::filesystem_error("status", candidate, error);
    if (error || !fs::is_regular_file(status)) {
        throw_project_settings_error("native source profile is missing: " + quoted);
    }
    return candidate;
}

std::string read_file_text(const fs::path& path) {
    // Only a regular file is opened: a directory opens but cannot be read as a file, and
    // opening a pipe would block the call; both are as missing as an absent file.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    std::ifstream in;
    if (error || fs::is_regular_file(status)) in.open(path, std::ios::binary);
    if (!in.is_open()) throw_project_settings_error("native project source file is missing: " + path.string());
    // Whole blocks: a per-character stream iterator costs as much as parsing the text.
    std::string text;
    std::array<char, 65536> block;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

json read_json_object_file(const fs::path& path, std::string_view label, JsonParseScratch* scratch) {
    return parse_json_object_text(read_file_text(path), label, scratch);
}

json parse_json_object_text(std::string_view text, std::string_view label, JsonParseScratch* scratch) {
    return checked_object([&] { return parse_json(text, scratch); }, label);
}

json parse_json_object_member(std::string_view text, std::string_view label, std::string_view member) {
    return checked_object([&] { return parse_json_member(text, member); }, label);
}

const json& require_array_field(const json& object, std::string_view key, std::string_view context) {
    if (object.is_object()) {
        const auto found = object.find(key);
        if (found != object.end() && found->is_array()) return *found;
    }
    throw_project_settings_error(std::string(context) + " requires an array '" + std::string(key) + "'");
}

std::string require_text_field(const json& object, std::string_view key, std::string_view context) {
    if (object.is_object()) {
        const auto found = object.find(key);
        if (found != object.end() && found->is_string() && !found->get_ref<const std::string&>().empty()) {
            return found->get<std::string>();
        }
    }
    throw_project_settings_error(std::string(context) + " requires non-empty '" + std::string(key) + "'");
}

}  // namespace zorvik
