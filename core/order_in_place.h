#pragma once
// A long list put into a new order by moving its records round within it: a fresh list of tens
// of megabytes costs more in the system's first touch of its pages than the moves themselves.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Puts list[from[k]] at place k for every k; `from` is an order of all the places.
template <class T>
void move_into_order(std::vector<T>& list, const std::vector<uint32_t>& from) {
    // The records lie all over the list: the next one of a cycle is fetched while this one moves.
    auto fetch = [&list](size_t at) {
        const char* p = reinterpret_cast<const char*>(&list[at]);
        for (size_t line = 0; line < sizeof(T); line += 64) __builtin_prefetch(p + line, 1);
    };
    std::vector<bool> placed(list.size(), false);
    for (size_t start = 0; start < list.size(); ++start) {
        if (placed[start] || from[start] == start) continue;
        T held = std::move(list[start]);
        size_t to = start;
        while (true) {
            placed[to] = true;
            const size_t next = from[to];
            if (next == start) {
                list[to] = std::move(held);
                break;
            }
            fetch(from[next]);
            list[to] = std::move(list[next]);
            to = next;
        }
    }
}
