// The floor of one call: what the call must read, check, parse and write at least, with the
// module's own JSON and XML libraries. Loaded by bench_floor.py through ctypes, so the floor and
// the call are timed in the same process, round after round.
//
// A plan is a JSON object: "accept" (data files that are only syntax-checked), "parse" (data
// files built as documents), "inputs" (JSON texts parsed), "xml_inputs" (XML texts parsed) and
// "result" (a JSON text, parsed once here and written on every run).
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <tinyxml2.h>

using json = nlohmann::json;

namespace {

struct Plan {
    std::vector<std::string> accept;
    std::vector<std::string> parse;
    std::vector<std::string> inputs;
    std::vector<std::string> xml_inputs;
    json result;
    std::size_t sink = 0;  // keeps the optimiser from dropping the work
};

bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> texts(const json& plan, const char* key) {
    return plan.value(key, json::array()).get<std::vector<std::string>>();
}

}  // namespace

extern "C" {

void* floor_prepare(const char* plan_text) {
    try {
        const json plan = json::parse(plan_text);
        auto* prepared = new Plan;
        prepared->accept = texts(plan, "accept");
        prepared->parse = texts(plan, "parse");
        prepared->inputs = texts(plan, "inputs");
        prepared->xml_inputs = texts(plan, "xml_inputs");
        prepared->result = json::parse(plan.value("result", std::string("null")));
        return prepared;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "floor plan refused: %s\n", error.what());
        return nullptr;
    }
}

// Nanoseconds for one run of the plan on the thread's CPU clock (cpu_time true) or the monotonic
// clock, or -1 when a file cannot be read or a text is refused.
long long floor_run(void* handle, int cpu_time) {
    auto* plan = static_cast<Plan*>(handle);
    const clockid_t clock = cpu_time ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC;
    timespec begin{}, end{};
    clock_gettime(clock, &begin);
    try {
        std::string text;
        for (const std::string& path : plan->accept) {
            if (!read_file(path, text) || !json::accept(text)) return -1;
        }
        for (const std::string& path : plan->parse) {
            if (!read_file(path, text)) return -1;
            plan->sink += json::parse(text).size();
        }
        for (const std::string& input : plan->inputs) plan->sink += json::parse(input).size();
        for (const std::string& input : plan->xml_inputs) {
            tinyxml2::XMLDocument document;
            if (document.Parse(input.data(), input.size()) != tinyxml2::XML_SUCCESS) return -1;
            plan->sink += document.FirstChild() != nullptr;
        }
        plan->sink += plan->result.dump().size();
    } catch (const std::exception&) {
        return -1;
    }
    clock_gettime(clock, &end);
    return (end.tv_sec - begin.tv_sec) * 1000000000LL + (end.tv_nsec - begin.tv_nsec);
}

void floor_free(void* handle) { delete static_cast<Plan*>(handle); }
}
