#pragma once

namespace vimbrel::gl {

// GL_MAX_TEXTURE_SIZE of the system's OpenGL, asked of a temporary context on an offscreen surface; 0 when no
// context can be made. Main thread, no context current.
int QueryMaxTextureSize();

} // namespace vimbrel::gl
