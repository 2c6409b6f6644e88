# Builds the program resources into bexla_platform: each blob is packed into the build folder
# and pulled into a generated source with .incbin, so no data is copied into the repository.
# A resource whose input is missing is simply left out; program_resource() then returns an
# empty view for it and the program runs without it.

set(_res_dir "${CMAKE_CURRENT_BINARY_DIR}/resources")
set(_res_source "${_res_dir}/program_resources_data.cpp")
set(_res_blobs "")
set(_res_asm "")
set(_res_decls "")
set(_res_rows "")

# Adds the packed file `packed` as the resource `name`.
macro(_bexla_resource name symbol packed)
  # Escaped for an assembler string; the C++ side holds it in a raw string literal.
  string(REPLACE "\\" "\\\\" _res_path "${packed}")
  string(REPLACE "\"" "\\\"" _res_path "${_res_path}")
  string(APPEND _res_asm
    "    .balign 16\n"
    "    .globl ${symbol}_begin\n"
    "    .hidden ${symbol}_begin\n"
    "${symbol}_begin:\n"
    "    .incbin \"${_res_path}\"\n"
    "    .globl ${symbol}_end\n"
    "    .hidden ${symbol}_end\n"
    "${symbol}_end:\n")
  string(APPEND _res_decls
    "extern \"C\" const unsigned char ${symbol}_begin[];\n"
    "extern \"C\" const unsigned char ${symbol}_end[];\n")
  string(APPEND _res_rows "        {\"${name}\", ${symbol}_begin, ${symbol}_end},\n")
  list(APPEND _res_blobs "${packed}")
endmacro()

# HSNSAC: the GST HSN/SAC list as 4-byte little-endian text size + raw DEFLATE.
if(BEXLA_HSN_LIST AND EXISTS "${BEXLA_HSN_LIST}" AND NOT IS_DIRECTORY "${BEXLA_HSN_LIST}")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(_hsn_packed "${_res_dir}/HSNSAC.bin")
  add_custom_command(
    OUTPUT "${_hsn_packed}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_res_dir}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/pack-resource"
            "${BEXLA_HSN_LIST}" "${_hsn_packed}"
    DEPENDS "${BEXLA_HSN_LIST}" "${PROJECT_SOURCE_DIR}/scripts/pack-resource"
    COMMENT "Packing the HSN/SAC list"
    VERBATIM)
  _bexla_resource(HSNSAC bexla_resource_hsnsac "${_hsn_packed}")
else()
  message(STATUS "HSN/SAC list not found (BEXLA_HSN_LIST='${BEXLA_HSN_LIST}'): built without it")
endif()

# The header logos LOGOC, LOGOD, LOGOT and LOGOTD (304 x 240) and the window icon APPICON
# (64 x 64), drawn by a small program of ours in the picture format: 32-bit little-endian width
# and height, then blue, green, red, alpha per pixel, premultiplied. The drawing program is a
# plain host tool: no sanitizers or fuzzing instrumentation, which only slow it down.
add_executable(bexla_draw_pictures "${CMAKE_CURRENT_SOURCE_DIR}/pictures/draw_pictures.cpp")
set_property(TARGET bexla_draw_pictures PROPERTY COMPILE_OPTIONS -Wall -Wextra -Werror)
set_property(TARGET bexla_draw_pictures PROPERTY LINK_OPTIONS "")
set(_picture_names LOGOC LOGOD LOGOT LOGOTD APPICON)
set(_picture_files "")
foreach(_pic IN LISTS _picture_names)
  list(APPEND _picture_files "${_res_dir}/${_pic}.bin")
endforeach()
add_custom_command(
  OUTPUT ${_picture_files}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${_res_dir}"
  COMMAND bexla_draw_pictures "${_res_dir}"
  DEPENDS bexla_draw_pictures
  COMMENT "Drawing the logos and the window icon"
  VERBATIM)
foreach(_pic IN LISTS _picture_names)
  string(TOLOWER "${_pic}" _pic_lower)
  _bexla_resource(${_pic} bexla_resource_${_pic_lower} "${_res_dir}/${_pic}.bin")
endforeach()

set(_res_text "// Made by platform/program_resources.cmake at configure time; do not edit.\n")
string(APPEND _res_text "#include \"platform/program_resources.h\"\n\n")
if(_res_asm)
  string(APPEND _res_text
    "asm(R\"bexla_res(\n"
    "    .pushsection .rodata\n"
    "${_res_asm}"
    "    .popsection\n"
    ")bexla_res\");\n\n"
    "${_res_decls}\n")
endif()
string(APPEND _res_text
  "const ProgramResource* program_resource_table() {\n"
  "    static const ProgramResource table[] = {\n"
  "${_res_rows}"
  "        {nullptr, nullptr, nullptr},\n"
  "    };\n"
  "    return table;\n"
  "}\n")
# Rewritten only when the text changes, so a new configure does not rebuild it.
file(CONFIGURE OUTPUT "${_res_source}" CONTENT "${_res_text}" @ONLY)

# The packed blobs are sources too, which ties their custom commands to the library; the
# compiler cannot see .incbin inputs, so the object depends on them explicitly.
target_sources(bexla_platform PRIVATE "${_res_source}" ${_res_blobs})
if(_res_blobs)
  set_source_files_properties("${_res_source}" PROPERTIES OBJECT_DEPENDS "${_res_blobs}")
endif()
