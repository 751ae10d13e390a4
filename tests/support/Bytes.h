#pragma once

// Little-endian pieces of the system's binary files, for fixtures: the data
// builder's own writers.

#include "tools/writers/Bytes.h"

namespace TestSupport {

using DataWriters::CountedText;
using DataWriters::CountedTextW;
using DataWriters::F32;
using DataWriters::U16;
using DataWriters::U32;

}  // namespace TestSupport
