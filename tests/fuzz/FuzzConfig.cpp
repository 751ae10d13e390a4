// The configuration file: loaded over a table holding variables of every
// type (the engine's own, a read-only one, a command), its values read back
// and the video mode parsed, as the engine does at start-up.

#include "engine/Config.h"
#include "tests/fuzz/FuzzSupport.h"

std::vector<std::string> FuzzSupport::Seeds() {
    return {
        "c_invert_mouse 0\r\nr_texture_anisotropy 1\r\nv_brightness 1.000000\r\nv_mode 800x600x32\r\nv_vsync 1\r\n",
        "v_mode 1024X768x16 // comment\r\ng_name  Zo\xEB  \\\\ rest\r\ng_locked 9\r\ng_count -2147483649\r\n",
        "\xEF\xBB\xBFunknown_name 5\r\nunknown_name 6\r\nreset_config\r\nv_gamma nan\r\nv_contrast 1e39\r\n",
        FuzzSupport::Utf16(u"v_mode 640x480x\u0401\r\ng_name \u00C9t\u00E9\r\n", false),
        "\\\\\\v_fullscreen\t1\n\n   \ng_flag yes\r\ng_flag 2\rv_mode x\n",
    };
}

// Everything here is static and built once, so each input is loaded over the variables and values
// left by earlier inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzSupport::DataFolder& folder = FuzzSupport::TheDataFolder();
    static Brassmoth::Config config(&folder.log, &folder.files, "", "fuzz", false, "", false, false);
    static std::int32_t locked, count;
    static std::uint8_t flag;
    static std::string name;
    // Registers, once only, variables of integer, bool, string and command types beside the
    // engine's own.
    static bool registered = [] {
        using Type = Brassmoth::ConfigVariableType;
        config.RegisterVariable("g_locked", Type::Integer, true, true, &locked, "7", false);
        config.RegisterVariable("g_count", Type::Integer, false, true, &count, "0", true);
        config.RegisterVariable("g_flag", Type::Bool, false, true, &flag, "1", true);
        config.RegisterVariable("g_name", Type::String, false, true, &name, "player", true);
        config.RegisterVariable("g_fire", Type::Command, false, false, nullptr, "", false);
        return true;
    }();
    (void)registered;

    // Written under the name the config was built with, then loaded and updated as at start-up.
    folder.Write("fuzz.ini", data, size);
    config.Load();
    config.Update();
    std::vector<std::string> names;
    config.GetNames(names);
    // Every registered name, unknown or not, has its value read back.
    for (const std::string& each : names)
        config.GetValue(each);
    std::uint32_t width = 0, height = 0, bits = 0;
    // The video mode text is parsed into three numbers that start at 0.
    Brassmoth::ParseVideoMode(config.videoMode, &width, &height, &bits);
    // Clears the changed flags so the next input starts without the marks left by this one.
    config.ClearChangedFlags();
    return 0;
}
