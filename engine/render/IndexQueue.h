#pragma once
// A first-in first-out queue of record indices with a fixed room, kept in one
// block made at construction: pushing and popping never allocate, so the
// free lists of the per-frame pools cost nothing on the heap once made.
#include <cstdint>
#include <vector>

namespace Brassmoth {

class IndexQueue {
public:
    explicit IndexQueue(std::uint32_t room) : slots(room) {}

    bool empty() const { return count == 0; }
    std::uint32_t size() const { return count; }
    // The oldest index; the queue must not be empty.
    std::uint32_t front() const { return slots[head]; }
    void pop_front() {
        head = head + 1 == slots.size() ? 0 : head + 1;
        --count;
    }
    // False (and nothing kept) when the queue is full.
    bool push_back(std::uint32_t index) {
        if (count == slots.size())
            return false;
        std::size_t tail = head + count;
        if (tail >= slots.size())
            tail -= slots.size();
        slots[tail] = index;
        ++count;
        return true;
    }

private:
    std::vector<std::uint32_t> slots;
    std::size_t head = 0;
    std::uint32_t count = 0;
};

}  // namespace Brassmoth
