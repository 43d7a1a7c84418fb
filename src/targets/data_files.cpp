#include "targets/data_files.hpp"

#include <fcntl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>
#include <vector>

#if defined(__linux__)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include "common/input_readers.hpp"
#include "common/value_readers.hpp"
#include "targets/targets.hpp"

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
    const auto quoted = [&] { return std::string(relative); };
    if (relative.empty()) throw_project_settings_error("native source path must be relative: " + quoted());
    // Data files use either separator, whatever the platform.
    std::string generic(relative);
    for (char& c : generic) {
        if (c == '\\') c = '/';
    }
    // Here a path has no root name, and a root directory exactly when it starts with a separator.
    if (generic.starts_with('/') || has_drive_prefix(relative)) {
        throw_project_settings_error("native source path must be relative: " + quoted());
    }
    for (std::size_t start = 0; start <= generic.size();) {
        const std::size_t end = std::min(generic.find('/', start), generic.size());
        const std::string_view element = std::string_view(generic).substr(start, end - start);
        if (element == "." || element == "..") {
            throw_project_settings_error("native source path contains traversal: " + quoted());
        }
        start = end + 1;
    }
    // The system would cut the name at a NUL byte and open another file: an invalid name is not found.
    if (relative.find('\0') != std::string_view::npos) {
        throw_project_settings_error("native source profile is missing: " + quoted());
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

// `relative` opened below the directory `base` with `flags` without following any link, or -1.
int open_without_links(int base, const char* relative, std::uint64_t flags) {
#if defined(__linux__) && defined(SYS_openat2)
    open_how how{};
    how.flags = flags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return static_cast<int>(::syscall(SYS_openat2, base, relative, &how, sizeof how));
#else
    (void)base;
    (void)relative;
    (void)flags;
    errno = ENOSYS;
    return -1;
#endif
}

// Non-blocking: a pipe opens at once and is then passed by as not a regular file.
constexpr std::uint64_t file_flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The root's directory for opening below it. Its own path may hold links (a development build
// links its data directory), so it is opened as a whole first.
int open_root(const fs::path& root) { return ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

// `relative` opened below the root as open_without_links opens it, or -1.
int open_below_root(const fs::path& root, const std::string& relative, std::uint64_t flags) {
    const int base = open_root(root);
    if (base < 0) return -1;
    const int opened = open_without_links(base, relative.c_str(), flags);
    ::close(base);
    return opened;
}

// The text of a regular file reached from the root without any link, opened once, read into
// `text` as read_open_file reads it; false on any other outcome (a link, a missing or odd entry,
// a refused call), which the element-by-element check then words exactly.
// `base` is the root already opened, or -1 to open it here.
bool read_without_links(const fs::path& root, int base, const std::string& generic, std::string& text,
                        std::size_t spare) {
    const int opened =
        base >= 0 ? open_without_links(base, generic.c_str(), file_flags) : open_below_root(root, generic, file_flags);
    return opened >= 0 && read_regular_file(opened, text, spare);
}

// The text of `relative`, read without links when it can be, else through the checked path, which
// words every refusal.
void read_checked_text(const fs::path& root, int base, std::string_view relative, std::string& text,
                       std::size_t spare) {
    const std::string generic = checked_relative_path(relative);
    if (read_without_links(root, base, generic, text, spare)) return;
    text = read_file_text(resolve_checked_path(root, relative, generic), spare);
}

bool has_extension(std::string_view name, std::string_view extension) {
    // As std::filesystem::path::extension reads it: a name that is all extension (".json") has none.
    return name.size() > extension.size() && name.ends_with(extension) && name != "..";
}

// A directory opened for listing and for opening the entries below it, closed with it.
struct OpenDirectory {
    OpenDirectory() = default;
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;
    ~OpenDirectory() {
        if (descriptor >= 0) ::close(descriptor);
    }
    int descriptor = -1;
};

// The names in the directory `relative` below the root, listed as std::filesystem lists them,
// with the directory kept open; nothing when it is not reached without a link or a call fails.
// `base` is the root already opened, or -1 to open it here.
std::optional<std::vector<std::string>> list_without_links(const fs::path& root, int base, const std::string& relative,
                                                           OpenDirectory& directory) {
    constexpr std::uint64_t directory_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    directory.descriptor = base >= 0 ? open_without_links(base, relative.c_str(), directory_flags)
                                     : open_below_root(root, relative, directory_flags);
    if (directory.descriptor < 0) return std::nullopt;
#if defined(__linux__)
    // The entries are read straight into a buffer of the caller's stack: a directory stream would
    // allocate a large buffer and look the directory up again, on every listing.
    alignas(dirent64) char entries[4096];
    std::vector<std::string> names;
    for (;;) {
        const ssize_t got = ::getdents64(directory.descriptor, entries, sizeof entries);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
            at += entry->d_reclen;
        }
    }
    return names;
#else
    // No directory is opened without links elsewhere (see open_without_links).
    return std::nullopt;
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
    read_checked_text(root, -1, relative, text, spare);
}

OpenedDataRoot::OpenedDataRoot(const fs::path& root) : descriptor_(open_root(root)) {}

OpenedDataRoot::OpenedDataRoot(OpenedDataRoot&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
}

OpenedDataRoot& OpenedDataRoot::operator=(OpenedDataRoot&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

OpenedDataRoot::~OpenedDataRoot() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::string read_native_source_text(const fs::path& root, const OpenedDataRoot& opened, std::string_view relative,
                                    std::size_t spare) {
    std::string text;
    read_checked_text(root, opened.descriptor(), relative, text, spare);
    return text;
}

bool read_native_source_texts(const fs::path& root, const OpenedDataRoot& opened, std::string_view relative,
                              std::string_view extension, std::string& text, std::size_t spare,
                              const std::function<void(std::string_view)>& each) {
    const std::string directory_name(relative);
    OpenDirectory directory;
    if (const std::optional<std::vector<std::string>> names =
            list_without_links(root, opened.descriptor(), directory_name, directory)) {
        for (const std::string& name : *names) {
            if (!has_extension(name, extension)) continue;
            const int file = name.find('\\') == std::string::npos
                                 ? open_without_links(directory.descriptor, name.c_str(), file_flags)
                                 : -1;
            // Any other outcome (a link, an odd entry, a name read with another separator) is
            // worded by the reading of the path.
            if (file < 0 || !read_regular_file(file, text, spare)) {
                read_native_source_text(root, directory_name + "/" + name, text, spare);
            }
            each(name);
        }
        return true;
    }
    const fs::path path = root / directory_name;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        throw fs::filesystem_error("status", path, error);
    }
    if (!fs::is_directory(status)) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
        const std::string name = entry.path().filename().string();
        if (!has_extension(name, extension)) continue;
        read_native_source_text(root, directory_name + "/" + name, text, spare);
        each(name);
    }
    return true;
}

std::string read_file_text(const fs::path& path, std::size_t spare) {
    // Only a regular file is read: a directory opens but cannot be read as a file, and a pipe
    // (opened without waiting for a writer) would block the read; both are as missing as an absent file.
    std::string text;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0 || !read_regular_file(descriptor, text, spare)) {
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
    if (const json* member = find_member_of_kind(object, key, MemberKind::array)) return *member;
    throw_project_settings_error(std::string(context) + " requires an array '" + std::string(key) + "'");
}

std::string require_text_field(const json& object, std::string_view key, std::string_view context) {
    if (const json* member = find_member_of_kind(object, key, MemberKind::nonempty_text)) {
        return member->get<std::string>();
    }
    throw_project_settings_error(std::string(context) + " requires non-empty '" + std::string(key) + "'");
}

}  // namespace zorvik
