#include "engine/FatalRecord.h"

#include <mutex>

namespace Brassmoth {

namespace {

// Built on first use and never destroyed, so the slot is still there for a
// fault met while other static objects are being destroyed.
struct Slot {
    std::mutex lock;
    std::string text;
    bool recorded = false;
};

Slot& TheSlot() {
    static Slot* slot = new Slot;
    return *slot;
}

}  // namespace

void RecordFatal(const std::string& text) {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.recorded) return;
    slot.text = text;
    slot.recorded = true;
}

std::string RecordedFatal() {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    return slot.text;
}

void ClearRecordedFatal() {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.text.clear();
    slot.recorded = false;
}

}  // namespace Brassmoth
