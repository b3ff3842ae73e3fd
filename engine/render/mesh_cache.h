#pragma once
// MeshCache: each distinct MeshDesc built once on the CPU and uploaded once (VBO, IBO, VAO);
// later draws of an equal description reuse it.

#include "engine/render/mesh_desc.h"

#include <GLES3/gl3.h>

#include <map>

namespace engine {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;
    Vec3 min, max;  // bounds in mesh space
};

class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    const GpuMesh& get(const MeshDesc& desc);
    std::size_t size() const { return meshes_.size(); }

private:
    std::map<MeshDesc::Key, GpuMesh> meshes_;
};

}  // namespace engine
