/*
 * Stubs the component runtime: starting always succeeds, ending does nothing.
 */
#include "platform/Com.h"

namespace Platform {

bool InitializeCom() {
    return true;
}

void UninitializeCom() {}

}  // namespace Platform
