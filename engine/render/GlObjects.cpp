/*
 * Creates OpenGL objects and hands each out in an owner that deletes it. buildProgram compiles two
 * stages and links them; uploadTexture fills a new texture. The calls act on the current context,
 * and uploadTexture leaves its texture bound and the unpack alignment at 1.
 */
#include "engine/render/GlObjects.h"

#include <vector>

namespace samerti::gl {
namespace {

// Returns 0 on failure with the log in `error`; the shader is already deleted then, so the caller
// has nothing to free.
GLuint compile(GLenum stage, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte, so the text is a valid empty string when the driver gives no
        // log.
        std::vector<char> log(size_t(length > 0 ? length : 1));
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        error = (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
                std::string(log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Buffer makeBuffer() {
    GLuint n = 0;
    glGenBuffers(1, &n);
    return Buffer(n);
}

VertexArray makeVertexArray() {
    GLuint n = 0;
    glGenVertexArrays(1, &n);
    return VertexArray(n);
}

TextureName makeTexture() {
    GLuint n = 0;
    glGenTextures(1, &n);
    return TextureName(n);
}

TextureName uploadTexture(int width, int height, const void* rgba, bool mipmaps, bool repeat) {
    TextureName texture = makeTexture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // The default minifying filter reads mipmaps, so without them it must be replaced or the
        // texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return texture;
}

Result<Program> buildProgram(const char* vertexSource, const char* fragmentSource) {
    std::string error;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return fail(error);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        // Shaders have no owner object, so this early return must delete the vertex shader by
        // hand.
        glDeleteShader(vs);
        return fail(error);
    }
    Program program(glCreateProgram());
    glAttachShader(program.get(), vs);
    glAttachShader(program.get(), fs);
    glLinkProgram(program.get());
    // Attached shaders are only marked here; OpenGL frees them once the program is deleted. Doing
    // it before the link check covers both outcomes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program.get(), GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(length > 0 ? length : 1));
        glGetProgramInfoLog(program.get(), GLsizei(log.size()), nullptr, log.data());
        // The owner deletes the failed program on this return.
        return fail("link: " + std::string(log.data()));
    }
    return program;
}

}  // namespace samerti::gl
