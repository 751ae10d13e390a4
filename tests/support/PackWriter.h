#pragma once

// Packs for the tests: the data builder's pack writer.

#include "tests/support/Bytes.h"
#include "tools/writers/PackWriter.h"

namespace TestSupport {

using DataWriters::MakePack;
using DataWriters::PackItem;

}  // namespace TestSupport
