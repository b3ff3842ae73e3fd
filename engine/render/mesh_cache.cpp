/*
 * Turns a mesh description into GPU buffers on first request and hands back the stored handles
 * after that. Entries stay until the cache is destroyed. Building and deleting both call GL, so a
 * context must be current for each.
 */
#include "engine/render/mesh_cache.h"

#include <cstddef>

namespace engine {

MeshCache::~MeshCache() {
    for (auto& [key, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ibo);
    }
}

const GpuMesh& MeshCache::get(const MeshDesc& desc) {
    const MeshDesc::Key key = desc.key();
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
    const MeshData data = build_mesh(desc);
    GpuMesh mesh;
    mesh.index_count = GLsizei(data.indices.size());
    mesh.min = data.min;
    mesh.max = data.max;
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ibo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    // The VAO records this binding, so it has to be made while the VAO is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint16_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    // Unbound so that a later index buffer binding does not change this VAO.
    glBindVertexArray(0);
    // A std::map never moves its nodes, so the reference stays valid while other meshes are added.
    return meshes_.emplace(key, mesh).first->second;
}

}  // namespace engine
