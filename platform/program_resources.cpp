#include "platform/program_resources.h"

#include <cstdint>

std::string_view program_resource(std::string_view name) {
    for (const ProgramResource* r = program_resource_table(); r->name; ++r) {
        if (name != r->name) continue;
        // begin and end are two labels around the blob, not one C++ array: measure by address.
        auto size = reinterpret_cast<uintptr_t>(r->end) - reinterpret_cast<uintptr_t>(r->begin);
        return {reinterpret_cast<const char*>(r->begin), size};
    }
    return {};
}
