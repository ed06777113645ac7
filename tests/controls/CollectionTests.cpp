/*
 * Tests TacCollection, which keeps a display order for each element apart from its index, and the
 * free drawing helpers from aceCommon. Elements come from collection.Add, and the fixture keeps
 * the returned pointers by creation index. The reordering cases check when SetOrder may move an
 * element, that Delete renumbers, that SetOrders takes only a full permutation, and that
 * ElementAtOrder stays in step. Other cases walk visible neighbours by index or order, cut
 * captions and build hints, and step the slide animation. The drawing tests check rectangle
 * arithmetic, sort arrows, and painting when themes are switched off.
 */
#include "controls/aceCommon.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vimbrel::controls;

namespace {

// Counts Changed calls and moves the arrange position down by 10; the rest do nothing, so no
// painting is needed.
class TestElement : public TacCollectionElement {
public:
    using TacCollectionElement::TacCollectionElement;
    int changes = 0;
    void Changed() override { ++changes; }
    void Arrange(QPoint &position) override { position.ry() += 10; }
    void OffsetVisibleRect(int) override {}
    void ClickAt(QPoint) override {}
    void DblClick() override {}
    void Paint(QPainter &, bool, bool) override {}
};

// Keeps the pointers in creation order, so tests address elements by index whatever their orders
// become.
struct Fixture {
    TacCollection collection;
    std::vector<TestElement *> elements;
    explicit Fixture(int count, bool allowReorder = true)
    {
        for (int i = 0; i < count; ++i) {
            elements.push_back(collection.Add<TestElement>());
            elements.back()->AllowReorder = allowReorder;
        }
    }
};

} // namespace

TEST(Collection, OrdersMoveOnlyWhereReorderingIsAllowed)
{
    struct Case {
        bool listKept;
        int element;
        int order;
        std::vector<int> orders;
    };
    // Orders lists each element's order by index. Moving element 2 to order 0 gives {1, 2, 0}
    // whether or not the collection-wide flag is set. Moving element 0 to order 2 shifts the
    // others down to {2, 0, 1}. Orders outside 0..2 leave everything as it was.
    const Case cases[] = {
        { false, 2, 0, { 1, 2, 0 } }, { true, 2, 0, { 1, 2, 0 } }, { true, 0, 2, { 2, 0, 1 } },
        { true, 1, 1, { 0, 1, 2 } }, // the same
        { true, 1, -1, { 0, 1, 2 } }, { true, 1, 3, { 0, 1, 2 } }, // the count
    };
    for (const Case &c : cases) {
        Fixture f(3);
        f.collection.SetAllowItemsReorder(c.listKept);
        f.elements[std::size_t(c.element)]->SetOrder(c.order);
        EXPECT_EQ(f.collection.Orders(), c.orders);
        // Lookup by order must agree with each element's Order after every move.
        for (int order = 0; order < 3; ++order) {
            EXPECT_EQ(f.collection.ElementAtOrder(order)->Order(), order);
        }
    }

    // A move that would shift a locked element is refused, even though the moving element itself
    // may be reordered.
    Fixture locked(3);
    locked.elements[0]->AllowReorder = false;
    locked.elements[2]->SetOrder(0); // its place is not for giving
    EXPECT_EQ(locked.collection.Orders(), (std::vector<int> { 0, 1, 2 }));
    // With AllowReorder off on every element the move is refused, and changes stays 0, so a
    // refused move sends no notification.
    Fixture off(3, false);
    off.elements[2]->SetOrder(0);
    EXPECT_EQ(off.collection.Orders(), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(off.elements[2]->changes, 0);
}

TEST(Collection, DeletingRenumbersAndOrdersFromOutsideAreChecked)
{
    for (const bool listKept : { false, true }) {
        // In the first pass neither flag allows reordering, yet SetOrders still applies. Deleting
        // index 0 (order 2) turns {0, 3, 1} into {0, 2, 1}, since orders above the removed one
        // drop by one. The added element takes the next order, 3.
        Fixture f(4, listKept);
        f.collection.SetAllowItemsReorder(listKept);
        ASSERT_TRUE(f.collection.SetOrders({ 2, 0, 3, 1 }));
        f.collection.Delete(0); // order 2 goes
        EXPECT_EQ(f.collection.Orders(), (std::vector<int> { 0, 2, 1 }));
        TestElement *added = f.collection.Add<TestElement>();
        EXPECT_EQ(added->Order(), 3);
        EXPECT_EQ(f.collection.ElementAtOrder(3), added);
    }

    Fixture f(3);
    // A duplicate, an order past the count, a short list and a negative order are each refused,
    // leaving the orders untouched.
    for (const std::vector<int> &bad : { std::vector<int> { 0, 0, 1 }, std::vector<int> { 0, 1, 3 },
             std::vector<int> { 0, 1 }, std::vector<int> { -1, 0, 1 } }) {
        EXPECT_FALSE(f.collection.SetOrders(bad));
        EXPECT_EQ(f.collection.Orders(), (std::vector<int> { 0, 1, 2 }));
    }
    // With no caption and no reordering the display name is the type name; once both are set it
    // becomes the caption plus the order.
    EXPECT_EQ(f.elements[1]->DisplayName(), QStringLiteral("TacCollectionElement"));
    f.collection.SetAllowItemsReorder(true);
    f.elements[1]->SetCaption(QStringLiteral("Size"));
    EXPECT_EQ(f.elements[1]->DisplayName(), QStringLiteral("Size (order: 1)"));
}

TEST(Collection, VisibleNeighboursByIndexOrByOrder)
{
    // Orders are reversed and element 1 is hidden. By index, middle (element 2) has element 3
    // after it and element 0 before it. By order, the next after 2 is order 3, which is hidden
    // element 1, so order 4, element 0, follows. Two visible steps forward by index reach element
    // 4, and a third runs off the end. Element 4 has nothing after it, so NextOrPrevVisible falls
    // back to element 3. By order, first and last are elements 4 and 0.
    Fixture f(5);
    f.collection.SetAllowItemsReorder(true);
    ASSERT_TRUE(f.collection.SetOrders({ 4, 3, 2, 1, 0 }));
    f.elements[1]->SetVisible(false);
    TestElement *middle = f.elements[2];
    EXPECT_EQ(middle->VisibleNeighbour(0), middle);
    EXPECT_EQ(middle->NextVisible(), f.elements[3]);
    EXPECT_EQ(middle->PrevVisible(), f.elements[0]); // the hidden one is skipped
    EXPECT_EQ(middle->NextVisible(true), f.elements[0]); // by display order
    EXPECT_EQ(middle->VisibleNeighbour(1, 2), f.elements[4]);
    EXPECT_EQ(middle->VisibleNeighbour(1, 3), nullptr);
    EXPECT_EQ(f.elements[4]->NextOrPrevVisible(), f.elements[3]);
    EXPECT_EQ(f.collection.FirstVisible(), f.elements[0]);
    EXPECT_EQ(f.collection.FirstVisible(true), f.elements[4]);
    EXPECT_EQ(f.collection.LastVisible(true), f.elements[0]);
}

// At 400 wide the caption fits uncut and the hint stays empty until ShowHint. At width 30 the
// caption ends in "..." and the hint puts the full caption on its own line before Hint.
TEST(Collection, HintsCaptionsAndSlides)
{
    Fixture f(1);
    TestElement *element = f.elements[0];
    element->SetCaption(QStringLiteral("A rather long caption"));
    element->Hint = QStringLiteral("More");
    element->ElementRect = { 0, 0, 400, 20 };
    const QFont font;
    const QFontMetrics metrics(font);
    EXPECT_EQ(element->GetCutCaption(metrics), element->Caption());
    EXPECT_EQ(element->GetHintText(), QString());
    element->ShowHint = true;
    EXPECT_EQ(element->GetHintText(), QStringLiteral("More"));
    element->ElementRect.Right = 30;
    EXPECT_TRUE(element->GetCutCaption(metrics).endsWith(QStringLiteral("...")));
    EXPECT_EQ(element->GetHintText(), QStringLiteral("A rather long caption\nMore"));

    // Sliding from left 100 to 200 in 4 steps moves 25 a frame. Five frames record steps 0 through
    // 4, keeping the width of 50, and Animating clears on reaching the target.
    element->ElementRect = { 100, 0, 150, 20 };
    element->TargetRect = { 200, 0, 250, 20 };
    element->SlideDirection = true;
    element->Animating = true;
    element->AnimationStepCount = 4;
    std::vector<int> lefts;
    while (element->Animating) {
        element->AnimationStepFrame();
        lefts.push_back(element->AnimatedRect.Left);
        EXPECT_EQ(element->AnimatedRect.Width(), 50);
    }
    EXPECT_EQ(lefts, (std::vector<int> { 100, 125, 150, 175, 200 }));

    element->Animating = true;
    element->AnimationStep = 0;
    element->AnimationStepCount = 0; // no steps: lands at once
    // A single frame with no steps puts the rectangle on the target's left of 200 and ends the
    // animation.
    element->AnimationStepFrame();
    EXPECT_FALSE(element->Animating);
    EXPECT_EQ(element->AnimatedRect.Left, 200);
}

TEST(DrawingRoutines, RectanglesAndArrows)
{
    // Rectangles are {Left, Top, Right, Bottom}. A shared edge at x 10 counts as overlap, while a
    // one-pixel gap does not.
    EXPECT_TRUE(RectsIntersect({ 0, 0, 10, 10 }, { 10, 0, 20, 10 })); // sharing an edge
    EXPECT_TRUE(RectsIntersect({ 0, 0, 10, 10 }, { 5, 5, 6, 6 }));
    EXPECT_FALSE(RectsIntersect({ 0, 0, 10, 10 }, { 11, 0, 20, 10 }));
    // The value comes first and the bounds may be given high then low.
    EXPECT_TRUE(IsBetween(5, 9, 1));
    EXPECT_FALSE(IsBetween(0, 9, 1));
    // Left and right are kept. The height of 4 is centred in 10..21: (11 - 4) / 2 = 3 gives top 13
    // and bottom 17.
    EXPECT_EQ(CenteredRect(3, 9, 4, { 0, 10, 50, 21 }), (TRect { 3, 13, 9, 17 }));
    EXPECT_EQ(ShrinkRect({ 0, 0, 10, 10 }, 2, 1), (TRect { 2, 1, 8, 9 }));
    EXPECT_EQ(AlignmentToTextFlag(taRightJustify), int(Qt::AlignRight));

    // Each kind is drawn into a white 20 by 20 image. skNone draws nothing; ascending puts the
    // apex near the top centre and descending near the bottom.
    const auto drawn = [](TSortKind kind) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        DrawSortArrow(painter, { 2, 2, 18, 18 }, kind);
        painter.end();
        return image;
    };
    QImage blank(20, 20, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(drawn(skNone), blank);
    const QImage up = drawn(skASC);
    const QImage down = drawn(skDESC);
    EXPECT_EQ(up.pixelColor(10, 4), QColor(Qt::black)); // the apex at the top
    EXPECT_EQ(up.pixelColor(3, 4), QColor(Qt::white));
    EXPECT_EQ(down.pixelColor(10, 16), QColor(Qt::black));
    EXPECT_EQ(down.pixelColor(3, 16), QColor(Qt::white));
}

TEST(DrawingRoutines, FallBackFromSkinToStyleToPlain)
{
    // Themes are a global switch, so it is turned back on after each paint. With themes off, EDIT
    // fills with the palette's Base colour and BUTTON with Button; with themes on, something other
    // than the magenta fill is painted.
    const auto paint = [](bool themes, const QString &section) {
        SetThemesEnabled(themes);
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        PaintElementBack(painter, nullptr, 0, section, -1, { 0, 0, 40, 20 });
        painter.end();
        SetThemesEnabled(true);
        return image;
    };
    const QImage plainEdit = paint(false, QStringLiteral("EDIT"));
    EXPECT_EQ(plainEdit.pixelColor(20, 10), QPalette().color(QPalette::Base));
    EXPECT_EQ(paint(false, QStringLiteral("BUTTON")).pixelColor(20, 10), QPalette().color(QPalette::Button));
    EXPECT_NE(paint(true, QStringLiteral("EDIT")).pixelColor(20, 10), QColor(Qt::magenta));

    QImage glyphs(16, 16, QImage::Format_RGB32);
    glyphs.fill(Qt::white);
    SetThemesEnabled(false);
    // With themes off the checked box is drawn plainly, and its frame reaches the left edge at x
    // 0.
    DrawSmallGlyph(glyphs, nullptr, 0, false, QStringLiteral("BOXCHECKED"), -1, { 0, 0, 14, 14 });
    SetThemesEnabled(true);
    EXPECT_NE(glyphs.pixelColor(0, 7), QColor(Qt::white)); // the box's frame
    EXPECT_EQ(GetGlyphSize(nullptr, 3), QSize(12, 12));
}
