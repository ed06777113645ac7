/*
 * Checks the skin support pieces on plain widgets: SkinData, which ties a control to a SkinManager
 * section and caches its painted background; BoundLabel, which creates, places and removes a
 * QLabel beside a control; fadeVisibility, which shows or hides a widget through an opacity effect
 * driven by a QPropertyAnimation; and the theme painting helpers drawn with no skin active. Each
 * test builds its own SkinManager on the stack, and the tests that activate it switch it off again
 * before returning.
 */
#include "platform/skin/BoundLabel.h"
#include "platform/skin/FadeAnimation.h"
#include "platform/skin/SkinData.h"
#include "platform/skin/SkinManager.h"
#include "platform/skin/ThemePainting.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>

using namespace vimbrel::skin;

TEST(SkinData, FollowsTheManagerAndItsSection)
{
    // Built before the SkinData; data.manager() is expected to return this manager when none is
    // set.
    SkinManager manager;
    QWidget control;
    control.resize(60, 20);
    SkinData data(&control);

    EXPECT_EQ(data.manager(), &manager); // the default manager when none is set
    EXPECT_EQ(data.section(), QStringLiteral("PANEL"));
    // While the manager is inactive the control counts as unskinned: null background and an
    // invalid colour.
    EXPECT_FALSE(data.isSkinned());
    EXPECT_TRUE(data.background().isNull());
    EXPECT_FALSE(data.color().isValid());

    manager.setActive(true);
    EXPECT_TRUE(data.isSkinned());
    // Once active, colours come from the manager's section of the same name.
    EXPECT_EQ(data.color(), manager.sectionColor(u"PANEL"));
    EXPECT_EQ(data.textColor(true), manager.sectionTextColor(u"PANEL", true));

    data.setSection(QStringLiteral("NOSUCHSECTION"));
    EXPECT_FALSE(data.isSkinned()); // a control whose section the skin lacks paints plainly
    data.setSection(QStringLiteral("EDIT"));
    // skinIndex follows the section after it changes.
    EXPECT_EQ(data.skinIndex(), manager.sectionIndex(u"EDIT"));
    manager.setActive(false);
}

TEST(SkinData, BackgroundIsCachedUntilSomethingChanges)
{
    SkinManager manager;
    manager.setActive(true);
    QWidget control;
    control.resize(60, 20);
    SkinData data(&control, QStringLiteral("BUTTON"));

    // Equal cacheKey values mean the cached background came back, not a new painting.
    const qint64 first = data.background().cacheKey();
    EXPECT_EQ(data.background().size(), QSize(60, 20));
    EXPECT_FALSE(data.backgroundChanged);
    EXPECT_EQ(data.background().cacheKey(), first);

    data.mouseAbove = true; // hot state
    // Changing only mouseAbove must give a new background, so the hot state is part of the cache
    // check.
    const qint64 hot = data.background().cacheKey();
    EXPECT_NE(hot, first);
    // invalidate() sets backgroundChanged and forces a repaint even when nothing else changed.
    data.invalidate();
    EXPECT_TRUE(data.backgroundChanged);
    EXPECT_NE(data.background().cacheKey(), hot);
    // A resize of the control is picked up without an invalidate() call.
    control.resize(80, 20);
    EXPECT_EQ(data.background().size(), QSize(80, 20));
    // A disabled control maps to StateDisabled.
    control.setEnabled(false);
    EXPECT_EQ(data.state(), StateDisabled);

    // copy starts with the default section; copySettings must take the section, customColor and
    // shift from data while control() stays the one copy was built on.
    SkinData copy(&control);
    data.shift = { 30, -20 };
    data.customColor = true;
    copy.copySettings(data);
    EXPECT_EQ(copy.section(), QStringLiteral("BUTTON"));
    EXPECT_TRUE(copy.customColor);
    EXPECT_EQ(copy.shift.hue, 30);
    EXPECT_EQ(copy.control(), &control);
    manager.setActive(false);
}

TEST(BoundLabel, PlacedBesideItsControlOnceActive)
{
    QWidget parent;
    parent.resize(300, 200);
    auto *control = new QWidget(&parent);
    control->setGeometry(100, 80, 120, 24);
    // No label exists until setActive(true) creates it.
    BoundLabel bound(control);
    bound.setCaption(QStringLiteral("Rating:"));
    EXPECT_FALSE(bound.isActive());
    EXPECT_EQ(bound.label(), nullptr);

    bound.setActive(true);
    ASSERT_NE(bound.label(), nullptr);
    QLabel *label = bound.label();
    // The label is a child of the control's parent, so label and control share one coordinate
    // system.
    EXPECT_EQ(label->parentWidget(), &parent);
    EXPECT_EQ(label->text(), QStringLiteral("Rating:"));
    // Default side is Left: the label's right edge sits indent() pixels left of the control's left
    // edge at x 100, and both share a vertical centre.
    EXPECT_EQ(label->geometry().right(), 100 - 1 - bound.indent());
    EXPECT_EQ(label->geometry().center().y(), control->geometry().center().y());

    // Top side: the label's bottom sits indent() above the control's top at y 80, left-aligned
    // with the control.
    bound.setSide(BoundLabel::Side::Top);
    EXPECT_EQ(label->geometry().bottom(), 80 - 1 - bound.indent());
    EXPECT_EQ(label->x(), 100);

    bound.setSide(BoundLabel::Side::Left);
    // Right-to-left layout moves a Left label to the control's right; place() then recomputes the
    // position.
    control->setLayoutDirection(Qt::RightToLeft);
    bound.place();
    EXPECT_EQ(label->x(), control->geometry().right() + 1 + bound.indent());

    // A hidden control hides its label on the next place(); setEnabled passes straight to the
    // label.
    control->hide();
    bound.place();
    EXPECT_TRUE(label->isHidden());
    bound.setEnabled(false);
    EXPECT_FALSE(label->isEnabled());

    // Deactivating deletes the label: no QLabel child is left in the parent.
    bound.setActive(false);
    EXPECT_EQ(bound.label(), nullptr);
    EXPECT_TRUE(parent.findChildren<QLabel *>().isEmpty());
}

TEST(FadeAnimation, ShowsAtOnceAndHidesAtTheEnd)
{
    QWidget parent;
    auto *box = new QWidget(&parent);
    box->hide();
    parent.show();

    // Showing makes the widget visible at once and fades opacity through a graphics effect; the
    // call returns the running animation.
    QPropertyAnimation *in = fadeVisibility(box, true, 100);
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(in->duration(), 100);
    EXPECT_NE(box->graphicsEffect(), nullptr);
    // Jumping to the end time finishes the fade, and the effect is then removed.
    in->setCurrentTime(100);
    EXPECT_EQ(box->graphicsEffect(), nullptr);
    EXPECT_EQ(fadeVisibility(box, true, 100), nullptr); // already shown

    // Fading out keeps the widget visible until the end time, then hides it and drops the effect.
    QPropertyAnimation *out = fadeVisibility(box, false, 200);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(box->isHidden()); // still fading
    out->setCurrentTime(200);
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(box->graphicsEffect(), nullptr);

    // Asking again while a fade runs finishes the running one first, then fades from its end.
    fadeVisibility(box, true, 100);
    QPropertyAnimation *again = fadeVisibility(box, false, 100);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(box->isHidden());
    again->setCurrentTime(100);
    EXPECT_TRUE(box->isHidden());
}

namespace {

// Paints one theme element or glyph over a magenta fill, so any pixel that is not magenta was
// drawn by the helper.
QImage themePicture(bool glyph, QStringView name, int state, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    if (glyph) {
        drawThemeGlyph(painter, name, image.rect(), state);
    } else {
        paintThemeElement(painter, name, image.rect(), state);
    }
    return image;
}

// Scans every pixel for one that differs from the magenta fill; an all-magenta image means nothing
// was painted.
bool paintedSomething(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != QColor(Qt::magenta).rgb()) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(ThemePainting, DrawsEveryNameWithThePlatformStyle)
{
    // Without a skin the application's style draws: here Fusion with its own palette.
    for (const char *name : { "BUTTON", "EDIT", "GAUGE", "PROGRESSH", "MENUITEM" }) {
        // Steps through the state values from StateNormal to StateDisabled as consecutive
        // integers.
        for (int state = StateNormal; state <= StateDisabled; ++state) {
            EXPECT_TRUE(paintedSomething(themePicture(false, QString::fromLatin1(name), state, QSize(60, 22))))
                << name << " state " << state;
        }
    }
    // Different states and different element names must give different pictures.
    EXPECT_NE(themePicture(false, u"BUTTON", StateNormal, QSize(60, 22)),
        themePicture(false, u"BUTTON", StatePressed, QSize(60, 22)));
    EXPECT_NE(themePicture(false, u"EDIT", StateNormal, QSize(60, 22)),
        themePicture(false, u"BUTTON", StateNormal, QSize(60, 22)));

    const char *const glyphs[] = { "BOXCHECKED", "BOXUNCHECKED", "BOXGRAYED", "RADIOCHECKED", "RADIOUNCHECKED" };
    std::set<QByteArray> seen;
    for (const char *name : glyphs) {
        const QImage image = themePicture(true, QString::fromLatin1(name), StateNormal, QSize(16, 16));
        EXPECT_TRUE(paintedSomething(image)) << name;
        // The raw bytes of each glyph picture go into a set; five entries mean no two glyphs look
        // the same.
        seen.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_TRUE(paintedSomething(themePicture(true, u"TRACKBAR", StateHot, QSize(12, 20))));
    // An unknown glyph name is expected to draw exactly as BOXUNCHECKED.
    EXPECT_EQ(themePicture(true, u"OTHER", StateNormal, QSize(16, 16)),
        themePicture(true, u"BOXUNCHECKED", StateNormal, QSize(16, 16)));
}
