#pragma once

#include <QColor>
#include <QHash>
#include <QOpenGLWidget>

namespace vimbrel::gl {

// The letterboxed viewport of a client area: height : width = 0.525 kept inside it and centred; y counts from
// the bottom edge as GL does.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Viewport &) const = default;
};
inline constexpr double kViewportShape = 0.525;
Viewport LetterboxViewport(int clientWidth, int clientHeight);

// Shows the "Error" box, without owner and without waiting for it, for a GL context that cannot be made.
void ShowGlFailure(const QString &message);
inline constexpr char kGlFailureText[] = "ChoosePixelFormat failed";

// Multiplies the current matrix by the fixed camera of the 3D view (frustum, look-at, scale, translation).
// Picking builds the same camera after its pick matrix. Context current.
void MultFixedCamera();

} // namespace vimbrel::gl

// A panel drawn with legacy OpenGL (a compatibility-profile context): keeps the letterboxed viewport and the fixed
// camera, sets the initial state and calls OnPaint inside paintGL with both in place. It draws nothing itself.
// The designed fixed texture and display-list numbers are mapped to names generated here, so that nothing ever
// writes over the texture of Qt's own framebuffer. Outside paintGL every GL call of its owner is bracketed by
// makeCurrent()/doneCurrent(). A context that cannot be made shows the "Error" box once and leaves the panel
// empty. Main thread.
class TGlPanel : public QOpenGLWidget {
    Q_OBJECT
public:
    enum TTextureResizeFilter { glLinear = 0, glNearest = 1 };

    explicit TGlPanel(QWidget *parent = nullptr);
    // Releases the generated names (FreeGL).
    ~TGlPanel() override;

    bool EnableColorMaterial = true;
    bool EnableDepthTest = true;
    bool EnableLighting = true;
    bool EnableTexturing = true;
    QColor BackColor = Qt::black;
    TTextureResizeFilter TextureMinFilter = glLinear;
    TTextureResizeFilter TextureMagFilter = glLinear;

    // Sets the viewport and the projection for the current size; the model-view matrix is left as it was.
    // Context current.
    void SetupViewport();
    // The viewport last set, in device pixels.
    vimbrel::gl::Viewport CurrentViewport() const { return m_viewport; }
    // Releases the generated names and the owner's GL objects (GlAboutToFree); the panel draws nothing after.
    void FreeGL();
    // While locked, paintGL clears the frame and OnPaint does not run.
    void LockPaint() { m_paintEnabled = false; }
    void UnlockPaint(bool repaint);
    bool PaintEnabled() const { return m_paintEnabled; }
    // The context exists and initializeGL has run.
    bool ContextReady() const { return m_ready; }
    // The context could not be made (the box was shown).
    bool ContextFailed() const { return m_failed; }

    // The generated texture name for a designed fixed number, made on first use; 0 without a context.
    // Context current.
    unsigned TextureName(int number);
    // Framebuffer drawn into by paintGL.
    unsigned DrawFramebuffer() const { return defaultFramebufferObject(); }

signals:
    // Inside paintGL with the context current, the viewport and the projection set, the model-view matrix as the
    // owner left it.
    void OnPaint();
    // After initializeGL (again after a new context): the owner uploads its textures and builds its lists.
    void GlReady();
    // Before the context goes (FreeGL, or Qt replacing it): the owner releases its GL objects (context current).
    void GlAboutToFree();
    // The context could not be made; the message was shown.
    void GlFailed(const QString &message);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void showEvent(QShowEvent *event) override;

private:
    void checkContext();
    void releaseContextObjects();

    bool m_paintEnabled = true;
    bool m_ready = false;
    bool m_failed = false;
    bool m_freed = false;
    vimbrel::gl::Viewport m_viewport;
    QHash<int, unsigned> m_textures;
};
