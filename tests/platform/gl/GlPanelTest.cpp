/*
 * Tests the GL panel widget and its helpers against a real on-screen context: letterbox viewport
 * arithmetic, the projection set by SetupViewport, the accumulation buffer, fixed texture names,
 * outline font glyphs, the maximum texture size query and context recreation on reparenting. The
 * Panel fixture shows a 400x210 panel and routes its OnPaint signal to a swappable draw callback.
 * Each test renders by handing render() a lambda, which runs inside the paint, and gets back the
 * grabbed framebuffer. Tests that touch GL outside a paint bracket the work with makeCurrent and
 * doneCurrent.
 */
#include "platform/gl/Accumulation.h"
#include "platform/gl/GlPanel.h"
#include "platform/gl/OutlineFont.h"
#include "platform/gl/TextureLimit.h"

#include <QMatrix4x4>
#include <QTest>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <functional>

using vimbrel::gl::Viewport;

namespace {

// A panel on screen with its context made; draw() runs inside its paint.
class Panel : public ::testing::Test {
protected:
    // Fails before any test body runs if the window is never exposed or the context is not ready;
    // the grab forces a first paint so the context exists by the time ContextReady is asked.
    void SetUp() override
    {
        panel.resize(400, 210);
        // Paints that happen while draw is empty, such as exposes or resizes, run no test code.
        QObject::connect(&panel, &TGlPanel::OnPaint, [this] {
            if (draw) {
                draw();
            }
        });
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        panel.grabFramebuffer();
        ASSERT_TRUE(panel.ContextReady());
    }

    // Synchronous: grabFramebuffer paints, which calls content through OnPaint, then returns the
    // image; draw is cleared afterwards so a later unrequested paint cannot call a lambda whose
    // captures have gone out of scope.
    QImage render(std::function<void()> content)
    {
        draw = std::move(content);
        QImage image = panel.grabFramebuffer();
        draw = nullptr;
        return image;
    }

    TGlPanel panel;
    std::function<void()> draw;
};

} // namespace

TEST(LetterboxViewport, KeepsTheShapeCentredInsideTheClientArea)
{
    struct Case {
        int width, height;
        Viewport expected;
    };
    // Expected values keep the 400:210 shape: a height of 300 gives a width of 300×400/210 ≈ 571,
    // centred at (1000−571)/2 ≈ 214; a width of 400 gives a height of 210, centred at (600−210)/2
    // = 195.
    const Case cases[] = {
        { 1000, 300, { 214, 0, 571, 300 } },
        { 400, 600, { 0, 195, 400, 210 } },
        { 0, 300, { 0, 150, 0, 0 } }, // no width: no height, no error
        { 0, 0, { 0, 0, 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const Viewport v = vimbrel::gl::LetterboxViewport(c.width, c.height);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
    }
}

TEST_F(Panel, ProjectionIsTheFixedCameraAndTheModelViewIsLeftAlone)
{
    QMatrix4x4 expected;
    expected.frustum(-1.5f, 1.5f, -1.5f, 1.5f, 2.0f, 12.0f);
    expected.lookAt({ 0, 0, 3 }, { 0, 0, 0 }, { 0, 0.1f, 0 });
    // 1.90476 is 400/210, the panel's aspect.
    expected.scale(1.0f, 1.90476f, 1.0f);
    expected.translate(0, -1, -1);
    GLfloat projection[16];
    GLfloat modelView[16];
    GLint viewport[4];
    render([&] {
        // A known translation is loaded first so the test can tell whether SetupViewport resets
        // the model-view matrix; the identity is restored afterwards.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1, 2, 3);
        panel.SetupViewport();
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glLoadIdentity();
    });
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(projection[i], expected.constData()[i], 1e-5) << i;
    }
    // Elements 12 and 14 of the column-major matrix are the x and z translation set by
    // glTranslatef(1, 2, 3).
    EXPECT_FLOAT_EQ(modelView[12], 1);
    EXPECT_FLOAT_EQ(modelView[14], 3);
    EXPECT_EQ(viewport[2], 400);
    EXPECT_EQ(viewport[3], 210);
}

TEST_F(Panel, AccumulationAveragesFourPassesAndLoadsAndReturns)
{
    vimbrel::gl::AccumulationBuffer accum;
    // Each pass is weighted 0.25, so the four clears average channel by channel: red is
    // (1+0+0.6+0.2)/4 = 0.45.
    const float passes[4][3] = { { 1, 0, 0.2f }, { 0, 1, 0.4f }, { 0.6f, 0.3f, 0.6f }, { 0.2f, 0.9f, 0.8f } };
    QImage image = render([&] {
        accum.Clear(panel.width(), panel.height());
        ASSERT_TRUE(accum.Valid());
        for (const auto &colour : passes) {
            glClearColor(colour[0], colour[1], colour[2], 1);
            glClear(GL_COLOR_BUFFER_BIT);
            accum.Accumulate(0.25f, panel.DrawFramebuffer());
        }
        // The visible buffer is cleared to black before Return, so the pixel read back comes only
        // from the accumulated values.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        accum.Return(1, panel.DrawFramebuffer());
    });
    const QColor averaged = image.pixelColor(10, 10);
    EXPECT_NEAR(averaged.redF(), (1 + 0 + 0.6 + 0.2) / 4, 1.0 / 255);
    EXPECT_NEAR(averaged.greenF(), (0 + 1 + 0.3 + 0.9) / 4, 1.0 / 255);
    EXPECT_NEAR(averaged.blueF(), (0.2 + 0.4 + 0.6 + 0.8) / 4, 1.0 / 255);

    // A load replaces what was accumulated; the drawn scene is whatever state GL was in before.
    image = render([&] {
        accum.Clear(panel.width(), panel.height());
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        accum.Accumulate(1, panel.DrawFramebuffer());
        glClearColor(0, 0.8f, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Load with weight 1 replaces the accumulated grey with the current green clear, so
        // Return(0.5) gives green 0.8×0.5 = 0.4 and red 0.
        accum.Load(1, panel.DrawFramebuffer());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        accum.Return(0.5f, panel.DrawFramebuffer());
        accum.Release();
    });
    // The grab is premultiplied: the returned alpha scales too, as glAccum's does.
    EXPECT_NEAR(qGreen(image.pixel(200, 100)) / 255.0, 0.4, 1.0 / 255);
    EXPECT_EQ(qRed(image.pixel(200, 100)), 0);
}

TEST_F(Panel, FixedTextureNumbersNeverReachQtsFramebuffer)
{
    const QImage before = render([] {
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    ASSERT_EQ(before.pixelColor(5, 5), QColor(Qt::green));
    panel.makeCurrent();
    QImage blue(64, 64, QImage::Format_RGB888);
    blue.fill(Qt::blue);
    for (const int number : { 1, 2, 3, 5, 9, 10, 19, 50 }) {
        // Each number must map to the same name on a second call, and uploading data under these
        // names must not disturb the panel's own framebuffer.
        const unsigned name = panel.TextureName(number);
        EXPECT_EQ(panel.TextureName(number), name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_BYTE, blue.constBits());
    }
    // What the panel last drew is still in its framebuffer.
    GLubyte pixel[4] = { 0, 0, 0, 0 };
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    panel.doneCurrent();
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    const QImage after = render([] {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    EXPECT_EQ(after.pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(Panel, OutlineGlyphsOfLatinCyrillicAndChineseAreDrawnAndMeasured)
{
    vimbrel::gl::OutlineFont font(QFont(QStringLiteral("DejaVu Sans")));
    for (const QString &text : { QStringLiteral("é"), QStringLiteral("ж"), QStringLiteral("中") }) {
        SCOPED_TRACE(text.toStdString());
        // Measured from the font alone, before any drawing, in the same units as the orthographic
        // box below.
        EXPECT_GT(font.TextWidth(text), 0.3);
        EXPECT_GT(font.TextHeight(text), 0.3);
        const QImage image = render([&] {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // The box spans −0.25 to 1.25 across and −0.5 to 1.0 up, so a glyph about one unit in
            // size, descender included, fits with margin.
            glOrtho(-0.25, 1.25, -0.5, 1.0, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glDisable(GL_TEXTURE_2D);
            glColor3f(1, 1, 1);
            font.Draw(text);
            // Selection mode goes through the same lists (plain triangles only).
            GLuint buffer[16];
            glSelectBuffer(16, buffer);
            glRenderMode(GL_SELECT);
            glInitNames();
            glPushName(7);
            font.Draw(text);
            // Leaving selection mode returns the hit-record count: one record for the glyph drawn
            // under name 7.
            EXPECT_EQ(glRenderMode(GL_RENDER), 1);
        });
        int lit = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                lit += qGray(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        // Several percent of the area is ink, not a blank box or nothing.
        EXPECT_GT(lit, image.width() * image.height() / 50);
        EXPECT_LT(lit, image.width() * image.height() / 2);
    }
    panel.makeCurrent();
    // Three single-character texts leave three lists; DeleteLists runs with the context current,
    // hence the makeCurrent around it.
    EXPECT_EQ(font.ListCount(), 3);
    font.DeleteLists();
    EXPECT_EQ(font.ListCount(), 0);
    panel.doneCurrent();
}

TEST(TextureLimit, IsAskedOfATemporaryContext)
{
    // Runs without the fixture, so no panel context exists when the size is asked.
    EXPECT_GE(vimbrel::gl::QueryMaxTextureSize(), 1024);
}

TEST_F(Panel, MovedToAnotherWindowItMakesItsNamesAgainInTheNewContext)
{
    int ready = 0;
    int freed = 0;
    QObject::connect(&panel, &TGlPanel::GlReady, [&] { ++ready; });
    QObject::connect(&panel, &TGlPanel::GlAboutToFree, [&] { ++freed; });
    panel.makeCurrent();
    const unsigned before = panel.TextureName(1);
    panel.doneCurrent();
    ASSERT_NE(before, 0u);

    QWidget other;
    other.resize(500, 300);
    // Reparenting into another top-level window makes Qt recreate the widget's context; the panel
    // must announce that with exactly one GlAboutToFree and one GlReady.
    panel.setParent(&other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const QImage image = render([] {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    });
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_TRUE(panel.ContextReady());
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(ready, 1);
    panel.makeCurrent();
    // Only checked for being nonzero, since the new context may hand out a different name.
    EXPECT_NE(panel.TextureName(1), 0u);
    panel.doneCurrent();
    // Detached before other is destroyed at scope end, so the fixture's member panel is not
    // deleted along with its parent.
    panel.setParent(nullptr);
}
