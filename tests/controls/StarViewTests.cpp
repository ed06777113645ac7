// The rating stars: cells and hit tests, clicks, the hover highlight and its fade, the background.
#include "controls/StarView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using vimbrel::controls::TStarView;

namespace {

TStarView *fiveStars(int width = 96)
{
    auto *stars = new TStarView;
    stars->SetStarsNum(5);
    stars->resize(width, 16);
    return stars;
}

void mouse(TStarView *stars, QEvent::Type type, int x, Qt::MouseButton button = Qt::NoButton)
{
    const QPointF at(x, 8);
    QMouseEvent event(type, at, stars->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(stars, &event);
}

void click(TStarView *stars, int x, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(stars, QEvent::MouseButtonPress, x, button);
}

void moveTo(TStarView *stars, int x)
{
    mouse(stars, QEvent::MouseMove, x);
}

} // namespace

TEST(StarView, StarsNumBelowOneGivesOneStarAndTheControlGrowsToHoldTheStars)
{
    TStarView stars;
    EXPECT_EQ(stars.size(), QSize(32, 16));
    for (int value : { 0, -3 }) {
        stars.SetStarsNum(value);
        EXPECT_EQ(stars.StarsNum(), 1);
    }
    stars.SetStarsNum(5);
    EXPECT_EQ(stars.size(), QSize(96, 16));
    // A host's larger size is kept: the control never shrinks by itself.
    stars.resize(200, 30);
    stars.SetStarsNum(2);
    EXPECT_EQ(stars.size(), QSize(200, 30));
}

TEST(StarView, PositionsFallInTheirCellsAndANarrowControlHitsNoStar)
{
    struct Case {
        int width;
        int x;
        int cell;
    };
    const Case cases[] = {
        { 96, 0, 0 },
        { 96, 15, 0 },
        { 96, 16, 1 },
        { 96, 95, 5 },
        { 96, 300, 5 },
        { 96, -4, 0 },
        // 100 / 6 rounds to 17.
        { 100, 33, 1 },
        { 100, 34, 2 },
        // Cells narrower than half a pixel: no cell to hit, and no division by zero.
        { 2, 1, 0 },
        { 0, 0, 0 },
    };
    std::unique_ptr<TStarView> stars(fiveStars());
    for (const Case &c : cases) {
        stars->setFixedWidth(c.width);
        EXPECT_EQ(stars->CellAt(c.x), c.cell) << "width " << c.width << ", x " << c.x;
    }
    // A click on a control without cells chooses no rating and does not crash.
    stars->setFixedWidth(0);
    stars->SetStarsSelected(3);
    QSignalSpy chosen(stars.get(), &TStarView::OnStarsSelected);
    click(stars.get(), 0);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 0);
}

TEST(StarView, AClickChoosesAnotherRatingAfterTheEventAndTheCurrentOneChangesNothing)
{
    std::unique_ptr<TStarView> stars(fiveStars());
    stars->SetStarsSelected(3);
    int seenDuringEvent = -1;
    QObject::connect(stars.get(), &TStarView::OnStarsSelected, [&](int) { seenDuringEvent = stars->StarsSelected(); });
    QSignalSpy chosen(stars.get(), &TStarView::OnStarsSelected);

    click(stars.get(), 56); // star 3 again
    EXPECT_EQ(chosen.size(), 0);

    click(stars.get(), 4, Qt::RightButton); // the no-rating cell, any button
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 0);
    EXPECT_EQ(seenDuringEvent, 3);
    EXPECT_EQ(stars->StarsSelected(), 0);

    // Set in code: shown, no event.
    stars->SetStarsSelected(5);
    EXPECT_EQ(chosen.size(), 1);
}

TEST(StarView, StarsLeavingTheHighlightFadeBackInTenTicks)
{
    std::unique_ptr<TStarView> stars(fiveStars());
    moveTo(stars.get(), 70); // star 4
    EXPECT_EQ(stars->HoverCount(), 4);
    EXPECT_TRUE(stars->FadeTimerActive());
    moveTo(stars.get(), 36); // star 2
    EXPECT_EQ(stars->HoverCount(), 2);
    for (int tick = 1; tick <= TStarView::kFadeSteps; ++tick) {
        stars->FadeTimerTick();
        EXPECT_EQ(stars->FadeLevel(1), 10);
        EXPECT_EQ(stars->FadeLevel(2), 10);
        EXPECT_EQ(stars->FadeLevel(3), 10 - tick);
        EXPECT_EQ(stars->FadeLevel(4), 10 - tick);
        EXPECT_TRUE(stars->FadeTimerActive());
    }
    // The tick after the last level reached 0 stops the timer.
    stars->FadeTimerTick();
    EXPECT_FALSE(stars->FadeTimerActive());

    // Leaving the control lets every star fade.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(stars.get(), &leave);
    EXPECT_EQ(stars->HoverCount(), 0);
    stars->FadeTimerTick();
    EXPECT_EQ(stars->FadeLevel(1), 9);
}

TEST(StarView, TheBackgroundFillsTheControlAndTheStarsShowTheRating)
{
    std::unique_ptr<TStarView> stars(fiveStars());
    stars->SetBkColor(QColor(0x4B, 0x4B, 0x4B));
    stars->SetStarsSelected(2);
    const QImage picture = stars->Render();
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(0x4B, 0x4B, 0x4B));
    const QColor selected = picture.pixel(16 + 8, 8); // the middle of star 1
    const QColor unselected = picture.pixel(3 * 16 + 8, 8); // the middle of star 3
    EXPECT_GT(selected.red(), selected.blue() + 60) << "a selected star is golden";
    EXPECT_LT(std::abs(unselected.red() - unselected.blue()), 20) << "an unselected star is grey";

    // Another background reaches the edges of the stars as well.
    stars->SetBkColor(Qt::blue);
    const QImage onBlue = stars->Render();
    EXPECT_EQ(QColor(onBlue.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_NE(onBlue.pixel(16 + 1, 2), picture.pixel(16 + 1, 2));
    EXPECT_EQ(onBlue.pixel(16 + 8, 8), picture.pixel(16 + 8, 8));
}
