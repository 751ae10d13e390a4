#pragma once

#include "engine/render/IndexBuffer.h"

namespace Brassmoth {

class RenderSystem_D3D7;

// An index buffer made by the Direct3D 7 render system.
class IndexBuffer_D3D7 : public IndexBuffer {
public:
    IndexBuffer_D3D7(RenderSystem_D3D7* renderSystem, bool creatorFlag, std::uint32_t indexCount);
    IndexBuffer_D3D7(bool creatorFlag, const IndexBuffer& source);
    explicit IndexBuffer_D3D7(const IndexBuffer& source);

    RenderSystem_D3D7* GetRenderSystem() const { return renderSystem; }

private:
    RenderSystem_D3D7* renderSystem;
};

}  // namespace Brassmoth
