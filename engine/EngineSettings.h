#pragma once

// The start-up record of the engine. The framework fills every field (the
// game may override some) and hands the record to Engine::Engine, which keeps
// its own copy for its whole life. The record has no defaults of its own: the
// strings start empty and the other fields start at zero. Plain data, copied
// by value; the window, the log, the configuration table, the file manager,
// the render system and the sound system each read their fields of the
// engine's copy.

#include "engine/Window.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>

namespace Brassmoth {

struct EngineSettings {
    std::string title;                          // log title, window title
    std::int32_t version = 0;                   // version x 100: 104 shows as 1.04
    std::string rootDirectory;                  // folder every file name is relative to
    bool saveConfigOnExit = false;              // the engine saves the configuration at its end
    std::string configName;                     // configuration file name without ".ini"
    bool logEnabled = false;
    bool logReopenEachWrite = false;
    std::string logDirectory;
    std::string logName;                        // log file name without ".html"; empty: the title
    std::string configDirectory;
    std::string packDirectory;                  // pack files are looked for in root\packDirectory
    Platform::WindowHandle parentWindow = Platform::NoWindow;  // set: the window is its child
    std::uint32_t iconId = 0;                   // 0: the default application icon
    bool minimizeOnFocusLoss = false;
    bool videoModeOverridesConfig = false;      // "v_mode" back to its default after loading
    std::string videoMode;                      // default of "v_mode": "800x600x32" or "desktop"
    bool fullscreenOverridesConfig = false;     // "v_fullscreen" back to its default after loading
    bool fullscreen = false;                    // default of "v_fullscreen"
    bool allowWindowLargerThanDesktop = false;
    bool stencilBuffer = false;                 // prefer depth formats with stencil bits
    bool centerWindow = false;                  // else the window goes to windowPosition
    WindowPosition windowPosition;
    bool sound3D = false;                       // a primary buffer with 3D control and a listener
};

}  // namespace Brassmoth
