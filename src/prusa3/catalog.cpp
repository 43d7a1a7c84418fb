#include "prusa3/catalog.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/builtin_targets.hpp"
#include "common/json_parse_dom.hpp"
#include "prusa3/catalog_patch.hpp"
#include "prusa3/catalog_text.hpp"
#include "prusa3/native_project.hpp"
#include "prusa3/prusa3.hpp"

namespace fs = std::filesystem;

namespace zorvik {
namespace {

constexpr const char* catalog_path = "prusa-3/catalog.json";

// Whether an unbuilt source differs from a built one in its machine or nozzle, both texts.
bool differs_unbuilt(const Prusa3CatalogPatches* patches, const json& stored, const json& source) {
    const std::optional<Prusa3Hardware> hardware = unbuilt_source_hardware(patches, stored);
    if (!hardware || !source.is_object()) return false;
    const auto differs = [&](const char* name, std::string_view text) {
        const auto member = source.find(name);
        return member != source.end() && member->is_string() && text != member->get_ref<const std::string&>();
    };
    return differs("machine_uid", hardware->machine_uid) || differs("nozzle_uid", hardware->nozzle_uid);
}

// The index of the first source equal to `source`, or the count of sources when none is.
std::size_t position_of(Prusa3CatalogReading& reading, const json& sources, const json& source) {
    std::size_t position = 0;
    for (const json& stored : sources) {
        if (!differs_unbuilt(reading.patches.get(), stored, source) &&
            same_prusa3_source(reading.patches.get(), prusa3_catalog_source(reading, stored), source)) {
            break;
        }
        ++position;
    }
    return position;
}

// A catalog text in a buffer that the padding the fast reader reads past it follows.
struct CatalogText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

// Only a regular file is read: a directory opens but cannot be read, and a pipe (opened without
// waiting for a writer) would block the call; both count as missing. The text is read in one
// request a byte longer than its stated size, then on while a growing file fills the buffer; the
// buffer is not cleared first, as the read fills what is read.
CatalogText read_catalog_text(const fs::path& path) {
    struct Descriptor {
        int number;
        ~Descriptor() {
            if (number >= 0) ::close(number);
        }
    } const file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat status {};
    if (file.number < 0 || ::fstat(file.number, &status) != 0 || !S_ISREG(status.st_mode)) {
        throw_prusa3_error("bundled native configuration catalog is missing");
    }
    std::size_t capacity = static_cast<std::size_t>(status.st_size) + 1;
    CatalogText text{std::make_unique_for_overwrite<char[]>(capacity + json_dom_padding)};
    for (;;) {
        const ssize_t got = ::read(file.number, text.bytes.get() + text.size, capacity - text.size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        text.size += static_cast<std::size_t>(got);
        if (text.size < capacity) continue;
        capacity *= 2;
        auto larger = std::make_unique_for_overwrite<char[]>(capacity + json_dom_padding);
        std::copy_n(text.bytes.get(), text.size, larger.get());
        text.bytes = std::move(larger);
    }
}

}  // namespace

const json& read_prusa3_catalog(Prusa3CatalogReading& reading) {
    if (reading.catalog) return *reading.catalog;
    json catalog;
    {
        const CatalogText text = read_catalog_text(reading.native_sources_root / catalog_path);
        catalog = parse_prusa3_catalog(std::string_view(text.bytes.get(), text.size), reading.patches);
    }
    if (catalog.at("application_version") != prusa3_application_version) {
        throw_prusa3_error("catalog version differs from target");
    }
    return reading.catalog.emplace(std::move(catalog));
}

const json& prusa3_catalog_source(Prusa3CatalogReading& reading, const json& stored) {
    if (!stored.is_discarded()) return stored;
    json& sources = reading.catalog->at("sources");
    return build_prusa3_source(reading.patches.get(), sources, static_cast<std::size_t>(&stored - &sources.front()));
}

bool prusa3_source_has_hardware(Prusa3CatalogReading& reading, const json& stored, const json& request) {
    const std::optional<Prusa3Hardware> hardware = unbuilt_source_hardware(reading.patches.get(), stored);
    if (!hardware) {
        const json& source = prusa3_catalog_source(reading, stored);
        return source.at("machine_uid") == request.at("machine_uid") && source.at("nozzle_uid") == request.at("nozzle_uid");
    }
    const auto equals = [](std::string_view text, const json& value) {
        return value.is_string() && value.get_ref<const std::string&>() == text;
    };
    return equals(hardware->machine_uid, request.at("machine_uid")) && equals(hardware->nozzle_uid, request.at("nozzle_uid"));
}

const json& select_prusa3_catalog_source(Prusa3CatalogReading& reading, const json& request) {
    // The request's members are looked up first, as where no source is listed.
    static_cast<void>(request.at("machine_uid"));
    static_cast<void>(request.at("nozzle_uid"));
    for (const json& stored : read_prusa3_catalog(reading).at("sources")) {
        if (prusa3_source_has_hardware(reading, stored, request)) return prusa3_catalog_source(reading, stored);
    }
    throw_prusa3_error("no native configuration for selected machine/nozzle");
}

namespace {

// The source and its parents, the source first, as far as the first resolved in this call (the
// start, last) or to the end of the chain. The chain is walked without recursion: each parent
// sits at a lower position, so the chain ends; its patches then apply from the base outward, or
// from the start (the same patches on the same start give the same result).
struct ConfigChain {
    std::vector<const json*> links;
    const Prusa3ResolvedConfig* start = nullptr;
};

ConfigChain config_chain(Prusa3CatalogReading& reading, const json& source) {
    const json& catalog = read_prusa3_catalog(reading);
    const json& sources = catalog.at("sources");
    check_prusa3_catalog_base(reading.patches.get(), catalog);
    std::vector<const json*> links{&source};
    for (const json* current = &source;;) {
        const auto parent = current->find("config_parent");
        if (parent == current->end() || parent->is_null()) break;
        const std::uint64_t parent_index = read_unsigned_count(*parent);
        const std::size_t position = position_of(reading, sources, *current);
        if (position == sources.size() || parent_index >= position) {
            throw_prusa3_error("native configuration parent must precede its child");
        }
        current = &prusa3_catalog_source(reading, sources.at(static_cast<std::size_t>(parent_index)));
        links.push_back(current);
    }
    for (std::size_t link = 1; link < links.size(); ++link) {
        if (const auto found = reading.resolved.find(links[link]); found != reading.resolved.end()) {
            links.resize(link);
            return {std::move(links), &found->second};
        }
    }
    return {std::move(links), nullptr};
}

}  // namespace

bool prusa3_source_config_resolves(Prusa3CatalogReading& reading, const json& source,
                                   std::span<const std::string_view> read_paths) {
    const auto holds_read_paths = [&](const json& container) {
        return std::all_of(read_paths.begin(), read_paths.end(),
                           [&](std::string_view path) { return find_plain_member(container, path) != nullptr; });
    };
    if (const auto found = reading.resolved.find(&source); found != reading.resolved.end()) {
        return holds_read_paths(found->second.container);
    }
    const ConfigChain chain = config_chain(reading, source);
    if (chain.start == nullptr || !holds_read_paths(chain.start->container)) return false;
    // Replacing a member the start holds, outside every other replaced one, runs without fail
    // unless the value would nest the document too deep.
    std::vector<std::string_view> replaced;
    for (auto link = chain.links.rbegin(); link != chain.links.rend(); ++link) {
        const auto replacements = find_plain_replacements(reading.patches.get(), **link);
        if (!replacements) return false;
        for (const auto& [path, depth] : *replacements) {
            // A replaced member above a path read may no longer hold it; one replaced at the path
            // still stands there.
            const auto replaces_read_path = [&](std::string_view read) {
                return read.size() > path.size() && read.starts_with(path) && read[path.size()] == '/';
            };
            if (prusa3_patch_nests_too_deep(path, depth) || find_plain_member(chain.start->container, path) == nullptr ||
                std::any_of(read_paths.begin(), read_paths.end(), replaces_read_path) ||
                std::any_of(replaced.begin(), replaced.end(),
                            [&](std::string_view earlier) { return prusa3_paths_overlap(earlier, path); })) {
                return false;
            }
            replaced.push_back(path);
        }
    }
    return true;
}

const json& resolve_prusa3_source_config(Prusa3CatalogReading& reading, const json& source) {
    if (const auto found = reading.resolved.find(&source); found != reading.resolved.end()) {
        return found->second.container;
    }
    const json& catalog = read_prusa3_catalog(reading);
    const ConfigChain chain = config_chain(reading, source);
    const Prusa3ResolvedConfig* start = chain.start;
    std::size_t pending = chain.links.size();
    // The patches are built first, so that the start leaves out what they replace unread; one
    // that cannot be looked up fails where it would apply, after those before it.
    std::vector<Prusa3Patch> patches;
    std::exception_ptr missing_patch;
    while (pending > 0 && !missing_patch) {
        try {
            patches.push_back(prusa3_source_patch_to_apply(reading.patches.get(), *chain.links[--pending]));
        } catch (...) {
            missing_patch = std::current_exception();
        }
    }
    Prusa3ResolvedConfig resolved;
    {
        // Its names are views of the patches' paths, which the patches then give up.
        const Prusa3ReplacedMembers replaced = find_replaced_members(patches);
        if (start != nullptr) {
            resolved = {copy_unreplaced(start->container, replaced), start->copy_budget};
        } else {
            resolved = {prusa3_catalog_base(reading.patches.get(), catalog, replaced), max_patch_copied_values};
        }
    }
    for (Prusa3Patch& patch : patches) apply_bounded_json_patch(resolved.container, std::move(patch), resolved.copy_budget);
    if (missing_patch) std::rethrow_exception(missing_patch);
    return reading.resolved.emplace(&source, std::move(resolved)).first->second.container;
}

json take_prusa3_source_config(Prusa3CatalogReading& reading, const json& source) {
    static_cast<void>(resolve_prusa3_source_config(reading, source));
    return std::move(reading.resolved.extract(&source).mapped().container);
}

json list_prusa3_catalog_source(const json& source) {
    json listed = source;
    listed.erase("config_patch");
    listed.erase("config_parent");
    return listed;
}

}  // namespace zorvik
