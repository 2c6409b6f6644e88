#include "core/file_name_part.h"

std::string file_name_part(const std::string& name, size_t tail_bytes) {
    const size_t room = tail_bytes >= kFileNameBytes ? 0 : kFileNameBytes - tail_bytes;
    if (name.size() <= room) return name;
    size_t end = room;
    // Back off over continuation bytes so the cut falls before a lead byte.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}
