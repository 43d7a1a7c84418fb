#include "common/json_free.hpp"

#include <cstddef>
#include <vector>

namespace zorvik {

void empty_innermost_first(json& document) {
    // Every container once, each after the one that holds it: emptied from the end, the inner ones go first.
    std::vector<json*> containers;
    if (document.is_structured()) containers.push_back(&document);
    for (std::size_t next = 0; next < containers.size(); ++next) {
        json& container = *containers[next];
        if (container.is_object()) {
            for (auto& member : container.get_ref<json::object_t&>()) {
                if (member.second.is_structured()) containers.push_back(&member.second);
            }
        } else {
            for (json& element : container.get_ref<json::array_t&>()) {
                if (element.is_structured()) containers.push_back(&element);
            }
        }
    }
    for (auto container = containers.rbegin(); container != containers.rend(); ++container) {
        if ((*container)->is_object()) {
            (*container)->get_ref<json::object_t&>().clear();
        } else {
            (*container)->get_ref<json::array_t&>().clear();
        }
    }
}

}  // namespace zorvik
