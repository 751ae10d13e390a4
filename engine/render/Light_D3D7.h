#pragma once

#include "engine/render/Light.h"

namespace Brassmoth {

class RenderSystem_D3D7;

// The Direct3D 7 light, made by RenderSystem_D3D7::CreateLight. Its device
// record is rebuilt and sent every frame; deleting it switches the device
// light off.
class Light_D3D7 : public Light {
public:
    Light_D3D7(MessageManager* log, RenderSystem_D3D7* renderSystem, std::uint32_t lightIndex);
    ~Light_D3D7() override;

    void Refresh() override;
    void DisableLight();

private:
    RenderSystem_D3D7* renderSystem;
};

}  // namespace Brassmoth
