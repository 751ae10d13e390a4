// Loaded before Mesa (LD_PRELOAD, by bench/game.sh) so that the game
// benchmark can tie a long frame to the software renderer's shader compiles:
// it stands in for the LLVM calls through which llvmpipe optimises and
// generates the machine code of a shader variant, passes each on to LLVM, and
// counts the calls and the time spent in them on the calling thread.
// game_bench finds MossgardenCompileStats with dlsym; without the preload it
// reports no compiles.

#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace {

std::atomic<std::uint32_t> calls{0};
std::atomic<std::uint64_t> nanoseconds{0};

std::uint64_t ThreadNanoseconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::uint64_t(time.tv_sec) * 1000000000u + std::uint64_t(time.tv_nsec);
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Runs one forwarded call, counting it and its time.
template <class Call>
auto Counted(Call call) {
    const std::uint64_t start = ThreadNanoseconds();
    auto result = call();
    nanoseconds += ThreadNanoseconds() - start;
    ++calls;
    return result;
}

}  // namespace

extern "C" {

// The pass pipeline run over a variant's module.
void* LLVMRunPasses(void* module, const char* passes, void* machine, void* options) {
    static auto next = Next<void* (*)(void*, const char*, void*, void*)>("LLVMRunPasses");
    return Counted([&] { return next(module, passes, machine, options); });
}

int LLVMRunPassManager(void* manager, void* module) {
    static auto next = Next<int (*)(void*, void*)>("LLVMRunPassManager");
    return Counted([&] { return next(manager, module); });
}

// The first address asked of a module makes the JIT generate its code.
void* LLVMGetPointerToGlobal(void* engine, void* global) {
    static auto next = Next<void* (*)(void*, void*)>("LLVMGetPointerToGlobal");
    return Counted([&] { return next(engine, global); });
}

// The calls counted so far and the milliseconds of thread CPU time in them.
void MossgardenCompileStats(std::uint32_t* callCount, double* milliseconds) {
    *callCount = calls.load();
    *milliseconds = double(nanoseconds.load()) / 1.0e6;
}
}
