/*
 * Drives a legacy-GL panel. The constructor asks for a 2.1 compatibility context; initializeGL
 * sets the fixed-function state chosen by the Enable flags and emits GlReady; paintGL sets the
 * letterboxed viewport and the camera before emitting OnPaint. Texture names handed out per
 * designed number live in m_textures until releaseContextObjects deletes them, either from FreeGL
 * or when Qt destroys the context. After FreeGL nothing is set up again, and a shown panel that
 * gets no context reports GlFailed once.
 */
#include "platform/gl/GlPanel.h"

#include <QMessageBox>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <limits>

namespace vimbrel::gl {

// Example: a 1000 x 400 area has shape 0.4, below 0.525, so the height is kept and the width
// becomes round(400 x 1.90476) = 762, centred at x = 119, y = 0. An 800 x 600 area (shape 0.75)
// keeps its width and gets height 420, at x = 0, y = 90.
Viewport LetterboxViewport(int clientWidth, int clientHeight)
{
    // A zero width counts as an endlessly tall area: the viewport takes the (zero) width.
    const double shape
        = clientWidth > 0 ? double(clientHeight) / double(clientWidth) : std::numeric_limits<double>::infinity();
    Viewport v;
    if (shape < kViewportShape) {
        v.height = clientHeight;
        v.width = int(std::nearbyint(clientHeight * 1.90476));
    } else {
        v.width = clientWidth;
        v.height = int(std::nearbyint(clientWidth * kViewportShape));
    }
    v.x = (clientWidth - v.width) / 2;
    v.y = (clientHeight - v.height) / 2;
    return v;
}

void ShowGlFailure(const QString &message)
{
    // The box has no parent and is shown modelessly; WA_DeleteOnClose frees it when the user
    // closes it, so the caller does not wait.
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), message, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("glErrorBox"));
    box->show();
}

void MultFixedCamera()
{
    glFrustum(-1.5, 1.5, -1.5, 1.5, 2, 12);
    gluLookAt(0, 0, 3, 0, 0, 0, 0, 0.1, 0);
    glScalef(1.0f, 1.90476f, 1.0f);
    glTranslatef(0.0f, -1.0f, -1.0f);
}

} // namespace vimbrel::gl

using vimbrel::gl::Viewport;

TGlPanel::TGlPanel(QWidget *parent)
    : QOpenGLWidget(parent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setAlphaBufferSize(8);
    setFormat(format);
}

TGlPanel::~TGlPanel()
{
    FreeGL();
    // The base class ends the context after this part of the panel is gone.
    if (context()) {
        disconnect(context(), nullptr, this, nullptr);
    }
}

void TGlPanel::SetupViewport()
{
    // Widget sizes are in logical pixels but glViewport takes device pixels: at ratio 1.5, a panel
    // 400 pixels wide gives 600.
    const qreal ratio = devicePixelRatioF();
    m_viewport = vimbrel::gl::LetterboxViewport(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    glViewport(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    vimbrel::gl::MultFixedCamera();
    glMatrixMode(GL_MODELVIEW);
}

void TGlPanel::FreeGL()
{
    m_freed = true;
    releaseContextObjects();
}

void TGlPanel::releaseContextObjects()
{
    if (!m_ready) {
        return;
    }
    // Also called from aboutToBeDestroyed, possibly while another context is current. The panel's
    // own context is made current only in that case and is done again afterwards, so the deletes
    // act on the right context.
    const bool made = QOpenGLContext::currentContext() != context();
    if (made) {
        makeCurrent();
    }
    emit GlAboutToFree();
    for (const unsigned name : std::as_const(m_textures)) {
        const GLuint texture = name;
        glDeleteTextures(1, &texture);
    }
    m_textures.clear();
    if (made) {
        doneCurrent();
    }
    // From here on TextureName returns 0, and a repeat call does nothing until initializeGL runs
    // again.
    m_ready = false;
}

void TGlPanel::UnlockPaint(bool repaint)
{
    m_paintEnabled = true;
    if (repaint) {
        update();
    }
}

unsigned TGlPanel::TextureName(int number)
{
    if (!m_ready) {
        return 0;
    }
    const auto found = m_textures.constFind(number);
    if (found != m_textures.constEnd()) {
        return *found;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    m_textures.insert(number, name);
    return name;
}

void TGlPanel::initializeGL()
{
    if (m_freed) {
        return;
    }
    // Qt makes a new context when the panel moves to another window: what lived in the old one goes with it and
    // is made again here.
    connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this, &TGlPanel::releaseContextObjects, Qt::UniqueConnection);
    // A context that arrives late clears a failure that checkContext already reported.
    m_ready = true;
    m_failed = false;
    glClearColor(float(BackColor.redF()), float(BackColor.greenF()), float(BackColor.blueF()), 1.0f);
    SetupViewport();
    glEnable(GL_BLEND);
    // Qt composes the panel's framebuffer by its alpha: translucent drawing must leave it opaque.
    QOpenGLContext::currentContext()->functions()->glBlendFuncSeparate(
        GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    if (EnableColorMaterial) {
        glEnable(GL_COLOR_MATERIAL);
    }
    if (EnableDepthTest) {
        glEnable(GL_DEPTH_TEST);
    }
    if (EnableLighting) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat position[] = { 0, 3, 3, 1 };
        const GLfloat direction[] = { -1, -1, -3 };
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, direction);
    }
    if (EnableTexturing) {
        // These parameters go to the texture bound at this moment, not to textures the owner binds
        // later.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, TextureMinFilter == glNearest ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, TextureMagFilter == glNearest ? GL_NEAREST : GL_LINEAR);
        glEnable(GL_TEXTURE_2D);
    }
    emit GlReady();
}

void TGlPanel::resizeGL(int, int)
{
    SetupViewport();
}

void TGlPanel::paintGL()
{
    // Qt sets the viewport to the whole framebuffer before every paint.
    SetupViewport();
    if (!m_paintEnabled) {
        return;
    }
    emit OnPaint();
}

void TGlPanel::showEvent(QShowEvent *event)
{
    QOpenGLWidget::showEvent(event);
    // Qt makes the context when the panel is first shown with a size; look once that has happened.
    QTimer::singleShot(0, this, &TGlPanel::checkContext);
}

// Runs one event-loop turn after show. A visible, non-empty panel that has not yet run
// initializeGL is taken as a failed context, and m_failed limits the box to one showing.
void TGlPanel::checkContext()
{
    if (m_ready || m_failed || m_freed || !isVisible() || size().isEmpty()) {
        return;
    }
    m_failed = true;
    const QString message = QString::fromLatin1(vimbrel::gl::kGlFailureText);
    vimbrel::gl::ShowGlFailure(message);
    emit GlFailed(message);
}
