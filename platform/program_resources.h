#pragma once
// Named blobs built into the program file at build time, such as the packed HSN/SAC list
// ("HSNSAC"). Which ones a build holds depends on what was there when it was built.
#include <string_view>

// The bytes of the resource of this name; an empty view when this build has none.
std::string_view program_resource(std::string_view name);

// One built-in blob. The build generates program_resource_table(): every resource of this
// build, ended by an entry whose name is null.
struct ProgramResource {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};
const ProgramResource* program_resource_table();
