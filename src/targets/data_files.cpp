#include "targets/data_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#if defined(__linux__)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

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

// The relative path with either separator read as '/', refused as the data path rules refuse it.
std::string checked_relative_path(std::string_view relative) {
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
    for (std::size_t start = 0; start <= generic.size();) {
        const std::size_t end = std::min(generic.find('/', start), generic.size());
        const std::string_view element = std::string_view(generic).substr(start, end - start);
        if (element == "." || element == "..") {
            throw_project_settings_error("native source path contains traversal: " + quoted);
        }
        start = end + 1;
    }
    // The system would cut the name at a NUL byte and open another file: an invalid name is not found.
    if (relative.find('\0') != std::string_view::npos) {
        throw_project_settings_error("native source profile is missing: " + quoted);
    }
    return generic;
}

fs::path resolve_checked_path(const fs::path& root, std::string_view relative, const std::string& generic) {
    const std::string quoted(relative);
    const fs::path path(generic);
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

// The whole text of an open file into `text` (its buffer reused), in one read where the file is
// as long as it says, with at least `spare` bytes of capacity after it; false on a refused read.
bool read_open_file(int descriptor, std::size_t size, std::string& text, std::size_t spare = 0) {
    text.resize(size + 1 + spare);
    std::size_t used = 0;
    for (;;) {
        if (used + spare == text.size()) text.resize(text.size() * 2);
        const ssize_t got = ::read(descriptor, text.data() + used, text.size() - spare - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    text.resize(used);
    return true;
}

// The text of the open file when it is a regular one, as read_open_file reads it; closes it.
bool read_regular_file(int descriptor, std::string& text, std::size_t spare) {
    struct stat status {};
    bool read = false;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        read = read_open_file(descriptor, static_cast<std::size_t>(status.st_size), text, spare);
    }
    ::close(descriptor);
    return read;
}

// The text of a regular file reached from the root without any link, opened once, read into
// `text` as read_open_file reads it; false on any other outcome (a link, a missing or odd entry,
// a refused call), which the element-by-element check then words exactly.
bool read_without_links(const fs::path& root, const std::string& generic, std::string& text, std::size_t spare) {
#if defined(__linux__) && defined(SYS_openat2)
    const int base = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return false;
    open_how how{};
    // Non-blocking: a pipe opens at once and is then passed by as not a regular file.
    how.flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long opened = ::syscall(SYS_openat2, base, generic.c_str(), &how, sizeof how);
    ::close(base);
    if (opened < 0) return false;
    return read_regular_file(static_cast<int>(opened), text, spare);
#else
    (void)root;
    (void)generic;
    (void)text;
    (void)spare;
    return false;
#endif
}

}  // namespace

fs::path resolve_native_source_path(const fs::path& root, std::string_view relative) {
    const std::string generic = checked_relative_path(relative);
    return resolve_checked_path(root, relative, generic);
}

std::string read_native_source_text(const fs::path& root, std::string_view relative) {
    std::string text;
    read_native_source_text(root, relative, text, 0);
    return text;
}

void read_native_source_text(const fs::path& root, std::string_view relative, std::string& text, std::size_t spare) {
    const std::string generic = checked_relative_path(relative);
    if (read_without_links(root, generic, text, spare)) return;
    text = read_file_text(resolve_checked_path(root, relative, generic));
    text.reserve(text.size() + spare);
}

std::string read_file_text(const fs::path& path) {
    // Only a regular file is read: a directory opens but cannot be read as a file, and a pipe
    // (opened without waiting for a writer) would block the read; both are as missing as an absent file.
    std::string text;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0 || !read_regular_file(descriptor, text, 0)) {
        throw_project_settings_error("native project source file is missing: " + path.string());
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
