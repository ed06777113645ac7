/*
 * Asks a throwaway OpenGL context, made current on an offscreen surface, for the largest texture
 * edge the driver allows, giving 0 when the surface or context cannot be made.
 */
#include "platform/gl/TextureLimit.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace vimbrel::gl {

int QueryMaxTextureSize()
{
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid()) {
        return 0;
    }
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) {
        return 0;
    }
    GLint size = 0;
    context.functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // Released before the context and surface leave scope, so no context is left current on
    // return.
    context.doneCurrent();
    return size;
}

} // namespace vimbrel::gl
