#pragma once
// Values by row id for work over whole tables.
#include <cstdint>
#include <unordered_map>
#include <vector>

// Values by row id: a plain vector while the ids are dense (they are, unless a file was
// pieced together), a hash map for any id beyond it.
template <class T>
class IdTable {
public:
    IdTable(int64_t highest, int64_t rows, T absent) : absent_(absent) {
        if (highest >= 0 && highest <= 4 * rows + 65536) dense_.assign(static_cast<size_t>(highest) + 1, absent);
    }
    T& at(int64_t id) {
        if (id >= 0 && static_cast<uint64_t>(id) < dense_.size()) return dense_[static_cast<size_t>(id)];
        return sparse_.try_emplace(id, absent_).first->second;
    }
    const T* find(int64_t id) const {
        if (id >= 0 && static_cast<uint64_t>(id) < dense_.size()) return &dense_[static_cast<size_t>(id)];
        auto it = sparse_.find(id);
        return it == sparse_.end() ? nullptr : &it->second;
    }
    template <class F>
    void each(F f) const {
        for (size_t i = 0; i < dense_.size(); ++i) f(static_cast<int64_t>(i), dense_[i]);
        for (const auto& [id, value] : sparse_) f(id, value);
    }

private:
    T absent_;
    std::vector<T> dense_;
    std::unordered_map<int64_t, T> sparse_;
};
