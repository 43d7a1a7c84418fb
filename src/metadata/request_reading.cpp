/*
 * Parses a metadata request with simdjson and builds the library's json document from it. A
 * non-empty top-level `parts` array may be held back in the kept simdjson document, so it can be
 * built one part at a time later. While parts are held, the document's `parts` is an empty array
 * and `reading` stays alive; otherwise `reading` is dropped at once. build_held_parts and
 * release_held_parts both end the hold; the first builds the parts into the document before doing
 * so.
 */
#include "metadata/request_reading.hpp"

#include <array>
#include <utility>

#include "common/json_parse_dom.hpp"

namespace zorvik {

MetadataRequestText read_metadata_request(std::string_view text) {
    MetadataRequestText request;
    request.reading = std::make_unique<simdjson::dom::document>();
    std::optional<simdjson::dom::element> root;
    {
        JsonParseScratch scratch;
        // The scratch buffer lives only for this parse; the kept elements lie in request.reading.
        root = parse_json_dom_kept(text, scratch, *request.reading);
    }
    std::optional<simdjson::dom::element> parts;
    if (root && root->is_object()) parts = last_member(root->get_object().value_unsafe(), "parts");
    std::optional<json> document;
    // An empty array is no burden, and the request's checks refuse it in their own words.
    if (parts && parts->is_array() && parts->get_array().value_unsafe().size() != 0) {
        static constexpr std::array<std::string_view, 1> held = {"parts"};
        document = build_json_document(*root, nullptr, held);
        // If the build fails, nothing is held, and the fallback parse below reads the text
        // instead.
        if (document) {
            request.repeats = repeated_keys(*root);
            request.held_parts = parts;
            (*document)["parts"] = json::array();
        }
    } else if (root) {
        document = build_json_document(*root, &request.repeats);
    }
    if (!request.held_parts) request.reading.reset();
    // Any text simdjson leaves aside is the library's to read and to word.
    request.document = document ? std::move(*document) : parse_json_recording_duplicates(text, request.repeats);
    return request;
}

void build_held_parts(MetadataRequestText& request) {
    if (!request.held_parts) return;
    request.document["parts"] = build_json_part(*request.held_parts, "metadata request");
    release_held_parts(request);
}

void release_held_parts(MetadataRequestText& request) {
    request.held_parts.reset();
    request.reading.reset();
}

}  // namespace zorvik
