#pragma once

#include "platform/UninitialisedBytes.h"

namespace Brassmoth {

using Platform::UninitialisedBytes;

}  // namespace Brassmoth
