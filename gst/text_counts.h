#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/huge_pages.h"

// How many times each text was met, for the hundreds of thousands of numbers of a year: each
// text kept once in one buffer after its count and size, and a small table of slots (part of its
// hash, which places the slot, and where the text is kept), so that a number met for the first
// time costs one look into the table instead of a node and a text of its own. Both are
// megabytes at a year of a busy company and looked into at random, so they are asked for in
// huge pages.
class TextCounts {
public:
    // Room for about `expected` texts of about `bytes` bytes each, taken at once.
    explicit TextCounts(size_t expected = 0, size_t bytes = 16) {
        size_t size = 1u << 12;
        while (size * 3 < expected * 4) size *= 2;
        resize(size);
        if (expected > 0) keep_more(expected * (sizeof(Head) + bytes));
    }

    static uint64_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

    // Fetches the table's place for a text of this hash, to be met a little later.
    void prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[place_of(hash >> 32)]); }

    // The count of `text`, whose hash_of is `hash`, with this meeting.
    int meet(std::string_view text, uint64_t hash) {
        if ((used_ + 1) * 4 > slots_.size() * 3) resize(slots_.size() * 2);
        const auto mark = static_cast<uint32_t>(hash >> 32);
        for (size_t at = place_of(mark);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[at];
            if (slot.kept == kEmpty) {
                slot = {mark, static_cast<uint32_t>(kept_.size())};
                const Head head{1, static_cast<uint32_t>(text.size())};
                if (kept_.capacity() - kept_.size() < sizeof head + text.size()) keep_more(sizeof head + text.size());
                const auto* bytes = reinterpret_cast<const char*>(&head);
                kept_.insert(kept_.end(), bytes, bytes + sizeof head);
                kept_.insert(kept_.end(), text.begin(), text.end());
                ++used_;
                return 1;
            }
            if (slot.mark != mark) continue;
            Head head;
            std::memcpy(&head, kept_.data() + slot.kept, sizeof head);
            if (std::string_view(kept_.data() + slot.kept + sizeof head, head.size) != text) continue;
            ++head.count;
            std::memcpy(kept_.data() + slot.kept, &head, sizeof head);
            return head.count;
        }
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        uint32_t mark = 0;        // the hash's high half, which also places the slot
        uint32_t kept = kEmpty;   // where its text's head is kept
    };
    struct Head {
        uint32_t count, size;
    };
    std::vector<Slot> slots_;
    size_t place_of(uint64_t mark) const { return mark & (slots_.size() - 1); }
    size_t used_ = 0;
    std::vector<char> kept_;

    void keep_more(size_t bytes) {
        std::vector<char> more;
        more.reserve(std::max(kept_.capacity() * 2, kept_.size() + bytes));
        prefer_huge_pages(more.data(), more.capacity());
        more.assign(kept_.begin(), kept_.end());
        kept_.swap(more);
    }

    void resize(size_t size) {
        std::vector<Slot> old;
        old.reserve(size);
        prefer_huge_pages(old.data(), old.capacity() * sizeof(Slot));
        old.resize(size);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.kept == kEmpty) continue;
            size_t at = place_of(slot.mark);
            while (slots_[at].kept != kEmpty) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }
};
