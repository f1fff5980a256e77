#pragma once
// Private to engine/render: RAII owners of OpenGL object names and shader compilation. Every
// owner must be destroyed while its context is current (the renderer's lifetime guarantees it).

#include <string>

#include <utility>
#include "engine/core/Result.h"

#include <epoxy/gl.h>

namespace samerti::gl {

// One OpenGL name with its delete function.
template <void (*Delete)(GLuint)>
class Name {
public:
    Name() = default;
    explicit Name(GLuint name) : name_(name) {}
    ~Name() { reset(); }
    Name(Name&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    Name& operator=(Name&& other) noexcept {
        if (this != &other) {
            reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    [[nodiscard]] GLuint get() const { return name_; }
    void reset() {
        if (name_) Delete(name_);
        name_ = 0;
    }

private:
    GLuint name_ = 0;
};

inline void deleteBuffer(GLuint n) { glDeleteBuffers(1, &n); }
inline void deleteVertexArray(GLuint n) { glDeleteVertexArrays(1, &n); }
inline void deleteTexture(GLuint n) { glDeleteTextures(1, &n); }
inline void deleteProgram(GLuint n) { glDeleteProgram(n); }

using Buffer = Name<deleteBuffer>;
using VertexArray = Name<deleteVertexArray>;
using TextureName = Name<deleteTexture>;
using Program = Name<deleteProgram>;

[[nodiscard]] Buffer makeBuffer();
[[nodiscard]] VertexArray makeVertexArray();
[[nodiscard]] TextureName makeTexture();
// An RGBA8 texture from bottom-up rows, linear filtering, repeating; mipmapped when `mipmaps`.
[[nodiscard]] TextureName uploadTexture(int width, int height, const void* rgba, bool mipmaps,
                                        bool repeat);

// Compiles and links a program from GLSL 330 core sources; a failure carries the compiler's or
// the linker's log.
[[nodiscard]] Result<Program> buildProgram(const char* vertexSource, const char* fragmentSource);

}  // namespace samerti::gl
