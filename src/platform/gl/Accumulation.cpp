/*
 * Emulates an accumulation buffer for framebuffer objects: the sum lives in an RGBA32F texture
 * attached to a private framebuffer, which ensure builds when Clear is given a new size. Load and
 * Accumulate copy the drawn framebuffer's colour into a second, RGBA8 texture and then draw that
 * copy, scaled, over the whole sum, either replacing it or adding to it. Return draws the sum,
 * scaled, back over the drawn framebuffer. Each step rebinds the caller's framebuffer and texture
 * afterwards. If the float framebuffer cannot be completed, every call after Clear returns at
 * once.
 */
#include "platform/gl/Accumulation.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace vimbrel::gl {

namespace {

QOpenGLFunctions &functions()
{
    return *QOpenGLContext::currentContext()->functions();
}

GLuint boundFramebuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return GLuint(bound);
}

} // namespace

// Any size other than the current one releases and rebuilds everything, so a resize loses the sum.
// A width or height of 0 or less leaves the buffer released and Valid false.
void AccumulationBuffer::ensure(int width, int height)
{
    if (m_framebuffer != 0 && width == m_width && height == m_height) {
        return;
    }
    Release();
    if (width <= 0 || height <= 0) {
        return;
    }
    QOpenGLFunctions &f = functions();
    const GLuint previous = boundFramebuffer();
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLuint names[2] = { 0, 0 };
    // Nearest filtering and edge clamping make each texel match one pixel under the full-screen
    // quad, so copies are not blurred.
    glGenTextures(2, names);
    m_texture = names[0];
    m_copy = names[1];
    for (const GLuint texture : names) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // No data is uploaded here; Clear zeroes the sum right after ensure returns.
        glTexImage2D(GL_TEXTURE_2D, 0, texture == m_texture ? GL_RGBA32F : GL_RGBA8, width, height, 0, GL_RGBA,
            GL_FLOAT, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    GLuint framebuffer = 0;
    f.glGenFramebuffers(1, &framebuffer);
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    const bool complete = f.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    f.glBindFramebuffer(GL_FRAMEBUFFER, previous);
    m_framebuffer = framebuffer;
    m_width = width;
    m_height = height;
    // Tearing down an incomplete framebuffer makes Valid false, so the other calls do nothing.
    if (!complete) {
        Release();
    }
}

void AccumulationBuffer::Clear(int width, int height)
{
    ensure(width, height);
    if (!m_framebuffer) {
        return;
    }
    QOpenGLFunctions &f = functions();
    const GLuint previous = boundFramebuffer();
    // Scissoring is turned off so that the whole buffer is cleared whatever box the caller set;
    // the pushed bits restore the caller's state afterwards.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    f.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    f.glBindFramebuffer(GL_FRAMEBUFFER, previous);
    glPopAttrib();
}

// With identity matrices the quad from -1 to 1 fills the viewport, and GL_MODULATE multiplies each
// texel by value.
void AccumulationBuffer::drawQuad(unsigned texture, float value)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(value, value, value, value);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

// Draws a texture over the whole of a framebuffer, scaled by value, added to what is there or replacing it; every
// GL state it touches is put back.
void AccumulationBuffer::drawInto(unsigned target, unsigned texture, float value, bool add)
{
    QOpenGLFunctions &f = functions();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (const GLenum mode : { GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE }) {
        glMatrixMode(mode);
        glPushMatrix();
        glLoadIdentity();
    }
    const GLuint previous = boundFramebuffer();
    f.glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, m_width, m_height);
    for (const GLenum capability : { GL_DEPTH_TEST, GL_LIGHTING, GL_SCISSOR_TEST, GL_CULL_FACE, GL_ALPHA_TEST }) {
        glDisable(capability);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Weights of one add the quad onto the target, which is what Accumulate needs. With blending
    // off the quad replaces the target, as Load and Return need.
    if (add) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glDisable(GL_BLEND);
    }
    drawQuad(texture, value);
    f.glBindFramebuffer(GL_FRAMEBUFFER, previous);
    for (const GLenum mode : { GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW }) {
        glMatrixMode(mode);
        glPopMatrix();
    }
    glPopAttrib();
}

void AccumulationBuffer::transfer(float value, unsigned drawFramebuffer, bool add)
{
    if (!m_framebuffer) {
        return;
    }
    // The drawn colour, copied out of the framebuffer being drawn.
    const GLuint previous = boundFramebuffer();
    functions().glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, m_copy);
    // Reads the m_width by m_height pixels at drawFramebuffer's lower-left corner, whatever
    // viewport that framebuffer has.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_width, m_height);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    functions().glBindFramebuffer(GL_FRAMEBUFFER, previous);
    drawInto(m_framebuffer, m_copy, value, add);
}

void AccumulationBuffer::Load(float value, unsigned drawFramebuffer)
{
    transfer(value, drawFramebuffer, false);
}

void AccumulationBuffer::Accumulate(float value, unsigned drawFramebuffer)
{
    transfer(value, drawFramebuffer, true);
}

// Replaces the drawn colour rather than adding to it, as GL_RETURN does.
void AccumulationBuffer::Return(float value, unsigned drawFramebuffer)
{
    if (!m_framebuffer) {
        return;
    }
    // A vertex colour is clamped to 1; the frames never return with more.
    drawInto(drawFramebuffer, m_texture, std::min(value, 1.0f), false);
}

// Needs the owning context to be current. Zeroing the size makes the next ensure rebuild, even at
// the same size.
void AccumulationBuffer::Release()
{
    if (m_framebuffer) {
        functions().glDeleteFramebuffers(1, &m_framebuffer);
    }
    const GLuint names[2] = { m_texture, m_copy };
    if (m_texture || m_copy) {
        glDeleteTextures(2, names);
    }
    m_framebuffer = 0;
    m_texture = 0;
    m_copy = 0;
    m_width = 0;
    m_height = 0;
}

} // namespace vimbrel::gl
