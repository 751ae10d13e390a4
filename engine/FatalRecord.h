#pragma once

// The fatal that ended the engine where nothing could be thrown: a fault met
// in a destructor at shutdown (a device object still referenced, a texture
// the render system never registered) is written to the log and kept here,
// in one process-wide slot that outlives the engine and its log, so that the
// loader can show it once the engine is gone.
//
// The slot keeps the first text recorded; later ones are dropped until it is
// cleared. Any thread may call these; each call is serialised by the slot's
// own lock.

#include <string>

namespace Brassmoth {

// Keeps text when the slot is empty; otherwise does nothing.
void RecordFatal(const std::string& text);
// The kept text, "" when none is kept.
std::string RecordedFatal();
// Empties the slot: the loader drops the record after it has shown a caught
// FatalError, and tests start from an empty slot.
void ClearRecordedFatal();

}  // namespace Brassmoth
