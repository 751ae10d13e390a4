#pragma once

// A byte block whose new bytes are left as they are when it grows: for
// blocks that are written in full right after they are sized (decoded
// pictures, file contents read whole). Zero-filling such a block first costs
// a second pass over memory that is usually fresh from the system.
//
// It is its own small class rather than a vector with a default-initialising
// allocator: a vector with any allocator but the standard one constructs and
// destroys its elements one call per byte, which the checked builds (-O1)
// leave as a loop of calls over every byte of every picture. A block asked
// for zeroed comes from calloc, which skips the fill for memory fresh from
// the system (a large block), where it is zero already.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace Platform {

class UninitialisedBytes {
public:
    UninitialisedBytes() noexcept = default;
    // count bytes, left as they are.
    explicit UninitialisedBytes(std::size_t count) : block(Allocate(count, false)), used(count), room(count) {}
    // count bytes, each value.
    UninitialisedBytes(std::size_t count, std::uint8_t value)
        : block(Allocate(count, value == 0)), used(count), room(count) {
        if (value != 0 && count != 0)
            std::memset(block.get(), value, count);
    }
    UninitialisedBytes(const UninitialisedBytes& other) : UninitialisedBytes(other.used) {
        if (used != 0)
            std::memcpy(block.get(), other.block.get(), used);
    }
    UninitialisedBytes(UninitialisedBytes&& other) noexcept
        : block(std::move(other.block)), used(std::exchange(other.used, 0)), room(std::exchange(other.room, 0)) {}
    UninitialisedBytes& operator=(const UninitialisedBytes& other) {
        if (this != &other)
            *this = UninitialisedBytes(other);
        return *this;
    }
    UninitialisedBytes& operator=(UninitialisedBytes&& other) noexcept {
        block = std::move(other.block);
        used = std::exchange(other.used, 0);
        room = std::exchange(other.room, 0);
        return *this;
    }

    std::size_t size() const noexcept { return used; }
    bool empty() const noexcept { return used == 0; }
    std::uint8_t* data() noexcept { return block.get(); }
    const std::uint8_t* data() const noexcept { return block.get(); }
    std::uint8_t* begin() noexcept { return block.get(); }
    std::uint8_t* end() noexcept { return block.get() + used; }
    const std::uint8_t* begin() const noexcept { return block.get(); }
    const std::uint8_t* end() const noexcept { return block.get() + used; }
    std::uint8_t& operator[](std::size_t i) noexcept { return block.get()[i]; }
    const std::uint8_t& operator[](std::size_t i) const noexcept { return block.get()[i]; }

    // The bytes from first to last, in place of what it held.
    void assign(const std::uint8_t* first, const std::uint8_t* last) {
        const std::size_t count = static_cast<std::size_t>(last - first);
        if (count > room) {
            UninitialisedBytes fresh(count);
            std::memcpy(fresh.block.get(), first, count);
            *this = std::move(fresh);
            return;
        }
        used = count;
        if (count != 0)
            std::memmove(block.get(), first, count);
    }
    // Keeps the first min(size(), count) bytes; bytes past them are left as
    // they are.
    void resize(std::size_t count) {
        if (count > room) {
            UninitialisedBytes grown(count);
            if (used != 0)
                std::memcpy(grown.block.get(), block.get(), used);
            *this = std::move(grown);
        }
        used = count;
    }
    void clear() noexcept { used = 0; }
    void shrink_to_fit() {
        if (room == used)
            return;
        UninitialisedBytes fitted(used);
        if (used != 0)
            std::memcpy(fitted.block.get(), block.get(), used);
        *this = std::move(fitted);
    }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }
    };

    static std::uint8_t* Allocate(std::size_t count, bool zeroed) {
        if (count == 0)
            return nullptr;
        void* bytes = zeroed ? std::calloc(count, 1) : std::malloc(count);
        if (bytes == nullptr)
            throw std::bad_alloc();
        return static_cast<std::uint8_t*>(bytes);
    }

    std::unique_ptr<std::uint8_t, Free> block;
    std::size_t used = 0;
    std::size_t room = 0;
};

}  // namespace Platform
