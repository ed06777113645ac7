/*
 * Checks the skin manager by painting into images and watching its signals. Each helper fills its
 * image with magenta first, so a pixel that stays magenta shows where nothing was drawn; tests
 * then compare sampled colours or whole images across states. The fixture deactivates the manager
 * after each test, so the application's palette, style sheet and default-manager state do not leak
 * into the next test. The same file also covers message-box creation, the answerer hook that
 * replaces the modal loop, and the show-animation overlay attached to windows as they appear.
 */
#include "platform/skin/MessageBox.h"
#include "platform/skin/ShowAnimationOverlay.h"
#include "platform/skin/SkinManager.h"
#include "platform/skin/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <set>

using namespace vimbrel::skin;

namespace {

// Paints a section by name over magenta. The default 40 x 22 size puts its centre at (20, 11), the
// pixel most tests sample; the default ColorShift is the unshifted one.
QImage paintSection(
    const SkinManager &manager, QStringView name, int state, QSize size = QSize(40, 22), ColorShift shift = {})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    manager.paintSection(painter, name, image.rect(), state, shift);
    return image;
}

// Resolves the name through glyphIndex before drawing, so an unknown name reaches drawGlyph as
// kNoSection. The 20 x 20 image leaves a margin around a 14 x 14 glyph, which lets a test check
// that the corner stays magenta.
QImage drawGlyph(const SkinManager &manager, QStringView name, int state)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    manager.drawGlyph(painter, manager.glyphIndex(name), image.rect(), state);
    return image;
}

// Each test starts from an inactive manager and leaves the application unskinned.
class SkinManagerTest : public ::testing::Test {
protected:
    // Deactivating removes the dark palette and the style sheet, which
    // ActivationAppliesAndRemovesTheDarkTheme shows, so no test sees the skin left on by another.
    void TearDown() override { manager.setActive(false); }
    SkinManager manager;
};

// Sections the active skin must define. Names starting with DIVIDER are painted only 2 pixels
// tall, so their centre is (20, 1).
const char *const kSections[] = { "PANEL", "EDIT", "ALPHAEDIT", "BUTTON", "SPEEDBUTTON", "TOOLBUTTON", "MENUITEM",
    "COLHEADER", "CHECKBOX", "GAUGE", "PROGRESSH", "TRACKBAR", "DIVIDERV", "DIVIDERH" };

} // namespace

// With the skin off, every lookup answers "none": kNoSection, invalid colours and an empty close
// glyph. glyphSize still returns a 12 x 12 fallback for kNoSection, and painting leaves the
// magenta untouched. The fixture's manager is also the default one, so constructing a manager
// makes it the default.
TEST_F(SkinManagerTest, InactiveManagerAnswersNoSkin)
{
    EXPECT_EQ(manager.sectionIndex(u"BUTTON"), kNoSection);
    EXPECT_FALSE(manager.sectionColor(u"PANEL").isValid());
    EXPECT_FALSE(manager.sectionTextColor(u"PANEL", false).isValid());
    EXPECT_EQ(manager.glyphIndex(u"BOXCHECKED"), kNoSection);
    EXPECT_EQ(manager.glyphSize(manager.glyphIndex(u"BOXCHECKED")), QSize(12, 12));
    EXPECT_TRUE(manager.closeGlyphSize().isEmpty());
    const QImage untouched = paintSection(manager, u"BUTTON", StateNormal);
    EXPECT_EQ(untouched.pixel(20, 11), QColor(Qt::magenta).rgb());
    EXPECT_EQ(SkinManager::defaultManager(), &manager);
}

// StateNormal through StateDisabled are five consecutive values. Each image's raw bytes go into a
// set, where identical images collapse, so a size of 5 means no two states look alike.
TEST_F(SkinManagerTest, EverySectionPaintsItsStatesDistinctly)
{
    manager.setActive(true);
    for (const char *name : kSections) {
        const QString section = QString::fromLatin1(name);
        ASSERT_NE(manager.sectionIndex(section), kNoSection) << name;
        const QSize size = section.startsWith(QLatin1String("DIVIDER")) ? QSize(40, 2) : QSize(40, 22);
        std::set<QByteArray> seen;
        for (int state = StateNormal; state <= StateDisabled; ++state) {
            const QImage image = paintSection(manager, section, state, size);
            EXPECT_NE(image.pixel(size.width() / 2, size.height() / 2), QColor(Qt::magenta).rgb())
                << name << " state " << state;
            seen.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
        }
        EXPECT_EQ(seen.size(), 5u) << name << " paints two states alike";
    }
}

// Checks the three interactive states pairwise on the single centre pixel, not on the whole image,
// so a difference only in the frame does not count.
TEST_F(SkinManagerTest, InteractiveSectionsShowStatesInTheirMiddle)
{
    manager.setActive(true);
    // Sampled in the middle, where a user sees the change, not only on the border.
    for (const char *name : { "BUTTON", "MENUITEM", "SPEEDBUTTON", "COLHEADER", "PROGRESSH", "TRACKBAR" }) {
        const QString section = QString::fromLatin1(name);
        const QRgb normal = paintSection(manager, section, StateNormal).pixel(20, 11);
        const QRgb hot = paintSection(manager, section, StateHot).pixel(20, 11);
        const QRgb pressed = paintSection(manager, section, StatePressed).pixel(20, 11);
        EXPECT_NE(normal, hot) << name;
        EXPECT_NE(normal, pressed) << name;
        EXPECT_NE(hot, pressed) << name;
    }
    // A selected menu item carries the accent: blue clearly above red.
    const QColor selected = paintSection(manager, u"MENUITEM", StatePressed).pixelColor(20, 11);
    // The margin of 60 demands a clearly blue pixel, not a grey one with a slight tint.
    EXPECT_GT(selected.blue(), selected.red() + 60);
}

// Painting by name falls back to PANEL for an unknown name, yet sectionIndex still reports
// kNoSection. Painting by index returns false both for kNoSection and for sectionCount, which is
// one past the last section.
TEST_F(SkinManagerTest, UnknownSectionPaintsAsPanelButHasNoIndex)
{
    manager.setActive(true);
    EXPECT_EQ(manager.sectionIndex(u"NOSUCHSECTION"), kNoSection);
    EXPECT_EQ(manager.sectionIndex(u"button"), kNoSection); // names are exact, as the controls write them
    // QImage equality compares pixel content, so the fallback must match PANEL exactly.
    EXPECT_EQ(paintSection(manager, u"NOSUCHSECTION", StateHot), paintSection(manager, u"PANEL", StateHot));
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    EXPECT_FALSE(manager.paintSection(painter, kNoSection, image.rect(), StateNormal));
    EXPECT_FALSE(manager.paintSection(painter, manager.skin().sectionCount(), image.rect(), StateNormal));
}

// QColor lightness runs 0 to 255. Normal text must stand more than 100 away from its background,
// and hot text at least as far as normal text.
TEST_F(SkinManagerTest, SectionColoursContrast)
{
    manager.setActive(true);
    for (const char *name : kSections) {
        const QString section = QString::fromLatin1(name);
        const QColor back = manager.sectionColor(section);
        const QColor text = manager.sectionTextColor(section, false);
        const QColor hot = manager.sectionTextColor(section, true);
        ASSERT_TRUE(back.isValid() && text.isValid() && hot.isValid()) << name;
        EXPECT_GT(std::abs(text.lightness() - back.lightness()), 100) << name;
        EXPECT_GE(std::abs(hot.lightness() - back.lightness()), std::abs(text.lightness() - back.lightness())) << name;
    }
    // The dark skin: panels dark, their text light.
    EXPECT_LT(manager.sectionColor(u"PANEL").lightness(), 64);
    EXPECT_GT(manager.sectionTextColor(u"PANEL", false).lightness(), 190);
    // Disabled text stays below half lightness, so on a dark panel it reads as muted rather than
    // bright.
    EXPECT_LT(manager.skin().textColor(manager.sectionIndex(u"PANEL"), StateDisabled).lightness(), 128);
}

// The five global glyphs are 14 x 14 and all distinct. CHECKBOX names a section, not a glyph, so
// glyph and section names are looked up separately.
TEST_F(SkinManagerTest, GlyphsOfTheGlobalSection)
{
    manager.setActive(true);
    const char *const glyphs[] = { "BOXCHECKED", "BOXUNCHECKED", "BOXGRAYED", "RADIOCHECKED", "RADIOUNCHECKED" };
    std::set<QByteArray> seen;
    for (const char *name : glyphs) {
        const int index = manager.glyphIndex(QString::fromLatin1(name));
        ASSERT_NE(index, kNoSection) << name;
        EXPECT_EQ(manager.glyphSize(index), QSize(14, 14));
        const QImage image = drawGlyph(manager, QString::fromLatin1(name), StateNormal);
        seen.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
        EXPECT_EQ(image.pixel(0, 0), QColor(Qt::magenta).rgb()) << name << " draws outside its 14 x 14 box";
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(manager.glyphIndex(u"CHECKBOX"), kNoSection);

    // Checked carries the accent around its mark, unchecked is a dark well; disabled is muted.
    const QColor checked = drawGlyph(manager, u"BOXCHECKED", StateNormal).pixelColor(5, 13);
    const QColor unchecked = drawGlyph(manager, u"BOXUNCHECKED", StateNormal).pixelColor(5, 13);
    const QColor disabled = drawGlyph(manager, u"BOXCHECKED", StateDisabled).pixelColor(5, 13);
    EXPECT_GT(checked.blue(), checked.red() + 60);
    EXPECT_LT(unchecked.lightness(), 40);
    // Red and blue within 12 of each other means the disabled box is nearly grey; the accent is
    // gone.
    EXPECT_LT(std::abs(disabled.blue() - disabled.red()), 12);
    EXPECT_NE(drawGlyph(manager, u"RADIOUNCHECKED", StateNormal), drawGlyph(manager, u"RADIOUNCHECKED", StateHot));
    // The close glyph size is empty while the skin is off and 14 x 14 once it is on.
    EXPECT_EQ(manager.closeGlyphSize(), QSize(14, 14));
}

// The plain progress fill is blue-dominant. A shift of { 180, 0 } makes it red-dominant, and { 0,
// -100 } brings red and blue within 2, which is grey.
TEST_F(SkinManagerTest, HueShiftMovesTheAccent)
{
    manager.setActive(true);
    const QColor plain = paintSection(manager, u"PROGRESSH", StateNormal).pixelColor(20, 11);
    const QColor shifted
        = paintSection(manager, u"PROGRESSH", StateNormal, QSize(40, 22), { 180, 0 }).pixelColor(20, 11);
    const QColor grey = paintSection(manager, u"PROGRESSH", StateNormal, QSize(40, 22), { 0, -100 }).pixelColor(20, 11);
    EXPECT_GT(plain.blue(), plain.red());
    EXPECT_GT(shifted.red(), shifted.blue());
    EXPECT_LE(std::abs(grey.red() - grey.blue()), 2);
}

// Each change is reported twice: through the general command signal, which carries a SkinCommand,
// and through a dedicated signal. A second setActive(true) changes nothing and emits nothing, so
// exactly four commands arrive in call order.
TEST_F(SkinManagerTest, CommandsArriveAsSignals)
{
    QSignalSpy commands(&manager, &SkinManager::command);
    QSignalSpy applied(&manager, &SkinManager::skinApplied);
    QSignalSpy removed(&manager, &SkinManager::skinRemoved);
    QSignalSpy refreshed(&manager, &SkinManager::refreshed);
    QSignalSpy parentEnded(&manager, &SkinManager::parentUpdateEnded);
    QWidget parent;

    manager.setActive(true);
    manager.setActive(true); // no change, no command
    manager.refresh();
    manager.endParentUpdate(&parent);
    manager.setActive(false);

    ASSERT_EQ(commands.count(), 4);
    const SkinCommand expected[]
        = { SkinCommand::NewSkin, SkinCommand::Refresh, SkinCommand::ParentUpdateEnded, SkinCommand::SkinRemoved };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(commands.at(i).at(0).value<SkinCommand>(), expected[i]);
    }
    // For ParentUpdateEnded, the command's second argument is the widget passed to
    // endParentUpdate.
    EXPECT_EQ(commands.at(2).at(1).value<QWidget *>(), &parent);
    // Pins the numeric values of two commands, so reordering the enum fails here.
    EXPECT_EQ(int(SkinCommand::NewSkin), 1);
    EXPECT_EQ(int(SkinCommand::ParentUpdateEnded), 6);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(refreshed.count(), 1);
    ASSERT_EQ(parentEnded.count(), 1);
    EXPECT_EQ(parentEnded.at(0).at(0).value<QWidget *>(), &parent);
}

// Activation installs the dark palette on the application and on the style's standard palette,
// sets a non-empty style sheet and registers font substitutions. Widgets created afterwards
// inherit the dark window colour. Deactivation clears the style sheet and returns to a light
// window colour.
TEST_F(SkinManagerTest, ActivationAppliesAndRemovesTheDarkTheme)
{
    manager.setActive(true);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
    EXPECT_LT(QApplication::palette().color(QPalette::Base).lightness(), 50);
    EXPECT_GT(QApplication::palette().color(QPalette::Text).lightness(), 190);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(QApplication::style()->standardPalette().color(QPalette::Base), darkPalette().color(QPalette::Base));
    // Family names are compared in lower case, so only the substituted family matters, not its
    // capitalisation.
    EXPECT_EQ(QFont::substitute(QStringLiteral("Tahoma")).toLower(), QStringLiteral("DejaVu Sans").toLower());
    EXPECT_EQ(QFont::substitute(QStringLiteral("Arial")).toLower(), QStringLiteral("Liberation Sans").toLower());
    EXPECT_EQ(
        QFont::substitute(QStringLiteral("Times New Roman")).toLower(), QStringLiteral("Liberation Serif").toLower());
    QWidget widget;
    EXPECT_EQ(widget.palette().color(QPalette::Window), darkPalette().color(QPalette::Window));

    manager.setActive(false);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 128);
}

// The box gets the fixed application caption and plain-text format, so the markup in the text
// shows literally. The last argument becomes the default button.
TEST(MessageBox, CaptionedVimbrelWithPlainText)
{
    const auto box = createMessageBox(nullptr, QMessageBox::Question, QStringLiteral("<b>a.jpg</b>"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Vimbrel"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // defaultButton returns a QPushButton pointer and button returns a QAbstractButton pointer;
    // the cast gives both one type for comparison.
    EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::No));
}

// While an answerer is set, showMessage builds the box, hands it to the answerer instead of
// running it modally, and returns the answerer's result.
TEST(MessageBox, AnswererReplacesTheModalLoop)
{
    QString seenCaption;
    QString seenText;
    setMessageAnswerer([&](const QMessageBox &box) {
        seenCaption = box.windowTitle();
        seenText = box.text();
        return QMessageBox::Cancel;
    });
    const auto answer = showMessage(
        nullptr, QMessageBox::Warning, QStringLiteral("Image was modified!"), QMessageBox::Yes | QMessageBox::Cancel);
    // Cleared with an empty answerer so later tests do not get the canned Cancel.
    setMessageAnswerer({});
    EXPECT_EQ(answer, QMessageBox::Cancel);
    EXPECT_EQ(seenCaption, QStringLiteral("Vimbrel"));
    EXPECT_EQ(seenText, QStringLiteral("Image was modified!"));
}

// showAnimationFromSetting is constexpr. Only 1 and 2 select an animation; 0, 3 and negative
// values all give None.
TEST(ShowAnimation, FromTheStoredSetting)
{
    static_assert(showAnimationFromSetting(0) == ShowAnimation::None);
    static_assert(showAnimationFromSetting(1) == ShowAnimation::Aero);
    static_assert(showAnimationFromSetting(2) == ShowAnimation::Fading);
    static_assert(showAnimationFromSetting(3) == ShowAnimation::None);
    static_assert(showAnimationFromSetting(-1) == ShowAnimation::None);
}

// The manager is never activated here, so the show animation works with the skin off. On show, an
// overlay child covers the window, lets mouse events through and runs for its mode's duration. It
// follows resizes, hides at the end and is then deleted. Frameless windows and the None mode get
// no overlay.
TEST_F(SkinManagerTest, ShowAnimationCoversTheWindowUntilItEnds)
{
    struct Case {
        ShowAnimation mode;
        int duration;
    };
    for (const Case &c : { Case { ShowAnimation::Aero, ShowAnimationOverlay::kAeroMs },
             Case { ShowAnimation::Fading, ShowAnimationOverlay::kFadingMs } }) {
        manager.setShowAnimation(c.mode);
        QDialog window;
        window.resize(200, 120);
        window.show();
        auto *overlay = window.findChild<ShowAnimationOverlay *>();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->mode(), c.mode);
        EXPECT_EQ(overlay->geometry(), window.rect());
        EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(overlay->animation()->duration(), c.duration);

        window.resize(260, 150);
        EXPECT_EQ(overlay->geometry(), window.rect());

        // The spy is attached before the animation ends, so it catches the deletion that follows.
        QSignalSpy destroyed(overlay, &QObject::destroyed);
        // Jumping to the end runs the finishing step synchronously, without an event loop.
        overlay->animation()->setCurrentTime(c.duration);
        EXPECT_TRUE(overlay->isHidden());
        // A deleteLater-style deletion only happens when deferred-delete events are processed, so
        // they are dispatched by hand here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(destroyed.count(), 1);
        EXPECT_EQ(window.findChild<ShowAnimationOverlay *>(), nullptr);
    }

    // A message box sizes itself as it shows; the picture faded in is the final one.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Vimbrel"), QStringLiteral("Please select an eye."));
    box.show();
    auto *boxOverlay = box.findChild<ShowAnimationOverlay *>();
    ASSERT_NE(boxOverlay, nullptr);
    // The captured picture matches the box's final size, taken after the box has sized itself
    // during show.
    EXPECT_EQ(boxOverlay->picture().deviceIndependentSize().toSize(), box.size());
    boxOverlay->animation()->setCurrentTime(boxOverlay->animation()->duration());
    box.hide();

    QDialog frameless(nullptr, Qt::FramelessWindowHint);
    frameless.show();
    EXPECT_EQ(frameless.findChild<ShowAnimationOverlay *>(), nullptr);

    manager.setShowAnimation(ShowAnimation::None);
    QDialog still;
    still.show();
    EXPECT_EQ(still.findChild<ShowAnimationOverlay *>(), nullptr);
}

// At value 50 of QProgressBar's default 0 to 100 range, x = 40 lies in the filled half and x = 160
// in the empty half. Inverted appearance swaps which side is filled.
TEST_F(SkinManagerTest, ProgressBarsFillWithTheAccentInEveryWindowState)
{
    manager.setActive(true);
    for (const bool inverted : { false, true }) {
        QProgressBar bar;
        bar.setTextVisible(false);
        bar.setInvertedAppearance(inverted);
        bar.setValue(50);
        bar.resize(200, 20);
        const QImage image = bar.grab().toImage();
        const QColor left = image.pixelColor(40, 10);
        const QColor right = image.pixelColor(160, 10);
        const QColor filled = inverted ? right : left;
        const QColor empty = inverted ? left : right;
        EXPECT_GT(filled.blue(), filled.red() + 60) << inverted;
        EXPECT_LT(empty.lightness(), 40) << inverted;
    }
}

// Grabs a checkbox at its size hint and samples beside the indicator's mark, so the skin's box
// glyph, not the platform's, decides the colour.
TEST_F(SkinManagerTest, StandardCheckBoxesWearTheSkinGlyphs)
{
    manager.setActive(true);
    const auto indicatorColour = [](bool checked) {
        QCheckBox box(QStringLiteral("Auto save"));
        box.setChecked(checked);
        box.resize(box.sizeHint());
        const QImage image = box.grab().toImage();
        // The indicator's left edge area, beside the mark.
        return image.pixelColor(4, image.height() / 2 + 3);
    };
    const QColor on = indicatorColour(true);
    const QColor off = indicatorColour(false);
    EXPECT_GT(on.blue(), on.red() + 60) << on.name().toStdString();
    EXPECT_LT(off.lightness(), 40) << off.name().toStdString();
}

// An auto-raised tool button at rest matches the window colour exactly. A standing one must be
// more than 8 lighter, so it reads as a button.
TEST_F(SkinManagerTest, StandingToolButtonsLookLikeButtonsRaisedOnesStayFlat)
{
    manager.setActive(true);
    QWidget window;
    const QColor windowColour = window.palette().color(QPalette::Window);
    for (const bool autoRaise : { false, true }) {
        QToolButton button(&window);
        button.setText(QStringLiteral("..."));
        button.setAutoRaise(autoRaise);
        button.resize(40, 24);
        const QColor corner = button.grab().toImage().pixelColor(4, 12);
        if (autoRaise) {
            EXPECT_EQ(corner, windowColour);
        } else {
            EXPECT_GT(corner.lightness(), windowColour.lightness() + 8) << corner.name().toStdString();
        }
    }
}
