/*
 * Tests for the TVXMultiItems chip control. Chips are added from code or by committing a
 * comma-separated line in the control's text editor, and each case compares the resulting chips
 * and signals with a table. ChipsWindow shows the control next to a focusable widget and records
 * every OnAddNewItem, OnDeleteItem, OnItemClick and OnBeforeEdit call, handing out new values from
 * 100 upward. Other cases cover the completion list, auto-size row fitting, and mouse presses,
 * which are resolved against the chip under the pointer when the press happens.
 */
#include "controls/VXMultiItems.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vimbrel::controls;

namespace {

// The defaulted operator== lets expected and actual chip vectors be compared field by field.
struct Chip {
    QString caption;
    int val;
    bool operator==(const Chip &) const = default;
};

// gtest finds this overload by argument-dependent lookup and prints a failing chip as
// caption=value instead of raw bytes.
void PrintTo(const Chip &chip, std::ostream *os)
{
    *os << chip.caption.toStdString() << "=" << chip.val;
}

// Reads the current chips by index, so the result follows the control's display order.
std::vector<Chip> chipsOf(const TVXMultiItems &items)
{
    std::vector<Chip> chips;
    for (int i = 0; i < items.ItemCount(); ++i) {
        chips.push_back({ items.GetItemCaption(i), items.GetItemValue(i) });
    }
    return chips;
}

// The chips in a shown window, with a second widget to take the focus; every event is recorded.
struct ChipsWindow {
    QWidget window;
    // Both widgets are added to a layout installed on window, which reparents them, so window owns
    // and deletes them.
    TVXMultiItems *items = new TVXMultiItems;
    QWidget *other = new QWidget;
    std::vector<Chip> added;
    std::vector<Chip> deleted;
    std::vector<Chip> clicked;
    // Counts OnBeforeEdit calls; the tests expect exactly one for every press on empty space,
    // including presses that open no editor.
    int beforeEdit = 0;
    // When true, the OnBeforeEdit handler sets cancelEdit to false, and the tests expect the
    // editor to stay closed in that case.
    bool keepEditorClosed = false;
    // Each added chip takes the next value, so the first new chip gets 100 and the second 101, as
    // the expected tables assume.
    int nextValue = 100;

    explicit ChipsWindow(int width = 300)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(items);
        layout->addWidget(other);
        // StrongFocus lets this widget take the focus away from the chip editor, and losing the
        // focus commits the edit.
        other->setFocusPolicy(Qt::StrongFocus);
        items->setFixedSize(width, 80);
        QObject::connect(
            items, &TVXMultiItems::OnAddNewItem, items, [this](QObject *, const QString &caption, int &newVal) {
                // The control is expected to pass 0 in newVal and leave it to the handler to
                // assign the chip's value.
                EXPECT_EQ(newVal, 0);
                newVal = nextValue++;
                added.push_back({ caption, newVal });
            });
        QObject::connect(
            items, &TVXMultiItems::OnDeleteItem, items, [this](QObject *, const QString &caption, int val) {
                deleted.push_back({ caption, val });
            });
        QObject::connect(items, &TVXMultiItems::OnItemClick, items, [this](QObject *, const QString &caption, int val) {
            clicked.push_back({ caption, val });
        });
        QObject::connect(items, &TVXMultiItems::OnBeforeEdit, items, [this](QObject *, bool &cancelEdit) {
            // The flag is expected to arrive as true; only a handler that clears it changes the
            // outcome.
            EXPECT_TRUE(cancelEdit);
            ++beforeEdit;
            if (keepEditorClosed) {
                cancelEdit = false;
            }
        });
        // Showing the window and making it active is needed for hasFocus and the focus-loss commit
        // to behave as they would for a user.
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // A point of chip `index` in widget coordinates: on its delete area or on its caption.
    QPoint pointOn(int index, bool deleteArea) const
    {
        // Lays the chips out first so Bounds reflect the current chips and widget size.
        items->LayoutItems();
        const TRect &b = items->ItemObject(index).Bounds;
        // A point on the delete area sits in the middle of the last DeleteAreaWidth pixels before
        // Right; a point on the caption sits 4 pixels inside Left.
        const int x = deleteArea ? b.Right - items->DeleteAreaWidth() / 2 : b.Left + 4;
        // Bounds are measured inside the contents rectangle, so its top-left is added to get
        // widget coordinates.
        return QPoint(x, (b.Top + b.Bottom) / 2) + items->contentsRect().topLeft();
    }

    void press(QPoint point)
    {
        // Moving before pressing lets the control track the pointer there, as a real user's
        // pointer would.
        QTest::mouseMove(items, point);
        QTest::mousePress(items, Qt::LeftButton, {}, point);
        QTest::mouseRelease(items, Qt::LeftButton, {}, point);
    }

    void commit(const QString &line)
    {
        // Opens the editor, replaces its whole text, and applies it in one step, bypassing typing
        // and completion.
        items->StartEdit();
        items->TextEditor()->setPlainText(line);
        items->ApplyEdit();
    }
};

} // namespace

TEST(MultiItems, CommittingALineKeepsTheTypedOrderAndReportsEachChange)
{
    struct Case {
        const char *name;
        std::vector<Chip> before;
        QString line;
        std::vector<Chip> after;
        std::vector<Chip> added;
        std::vector<Chip> deleted;
    };
    // Worked trace of the first case: "Bob, alice, , Carl" matches "alice" to the existing "Alice"
    // without regard to case and keeps its caption and value 1, skips the empty entry, and adds
    // "Carl" with value 100, all in typed order. An empty line deletes the chips from the last to
    // the first.
    const Case cases[] = {
        { "reorder, keep letter case, add, skip empty", { { "Alice", 1 }, { "Bob", 2 } },
            QStringLiteral("Bob, alice, , Carl"), { { "Bob", 2 }, { "Alice", 1 }, { "Carl", 100 } },
            { { "Carl", 100 } }, {} },
        { "a caption typed twice", { { "Bob", 2 } }, QStringLiteral("Bob, Bob"), { { "Bob", 2 } }, {}, {} },
        { "an empty line deletes from the last", { { "Ann", 1 }, { "Ben", 2 }, { "Cy", 3 } }, QString(), {}, {},
            { { "Cy", 3 }, { "Ben", 2 }, { "Ann", 1 } } },
        { "a new name before the kept one, the other goes", { { "Alice", 1 }, { "Bob", 2 } },
            QStringLiteral(" Dora ,Bob"), { { "Dora", 100 }, { "Bob", 2 } }, { { "Dora", 100 } }, { { "Alice", 1 } } },
        { "names outside Latin-1 stay whole", { { QStringLiteral("Zoë"), 1 } }, QStringLiteral("李小龍, ZOË, Đorđe"),
            { { QStringLiteral("李小龍"), 100 }, { QStringLiteral("Zoë"), 1 }, { QStringLiteral("Đorđe"), 101 } },
            { { QStringLiteral("李小龍"), 100 }, { QStringLiteral("Đorđe"), 101 } }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChipsWindow w;
        for (const Chip &chip : c.before) {
            w.items->AddItem(chip.caption, chip.val);
        }
        w.commit(c.line);
        // Applying the edit is expected to hide the editor.
        EXPECT_TRUE(w.items->TextEditor()->isHidden());
        EXPECT_EQ(chipsOf(*w.items), c.after);
        EXPECT_EQ(w.added, c.added);
        EXPECT_EQ(w.deleted, c.deleted);
        // Captions added through the editor are expected to join the completion names.
        for (const Chip &chip : c.added) {
            EXPECT_TRUE(w.items->KnownNames().contains(chip.caption));
        }
    }
}

TEST(MultiItems, EditorOpensOnEmptySpaceWithTheCaptionsAndCommitsWhenItLosesTheFocus)
{
    ChipsWindow w;
    w.items->AddItem(QStringLiteral("Ann"), 1);
    w.items->AddItem(QStringLiteral("Ben"), 2);
    // A point near the bottom-right corner, 4 pixels in, lies away from the two short chips and so
    // counts as empty space.
    const QPoint empty = w.items->contentsRect().bottomRight() - QPoint(4, 4);
    w.press(empty);
    EXPECT_EQ(w.beforeEdit, 1);
    QPlainTextEdit *editor = w.items->TextEditor();
    ASSERT_FALSE(editor->isHidden());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Ann, Ben"));
    // The caret is expected at the end of "Ann, Ben", which is 8 characters long.
    EXPECT_EQ(editor->textCursor().position(), 8);
    EXPECT_TRUE(editor->hasFocus());

    // Enter neither breaks the line nor commits.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isHidden());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Ann, Ben"));

    // Typing extends the line, and moving the focus to the other widget commits it, so "Cy"
    // becomes a chip with value 100.
    QTest::keyClicks(editor, QStringLiteral(", Cy"));
    w.other->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(editor->isHidden());
    EXPECT_EQ(chipsOf(*w.items), (std::vector<Chip> { { "Ann", 1 }, { "Ben", 2 }, { "Cy", 100 } }));
}

TEST(MultiItems, EmptySpaceAsksBeforeEditingAndTheControlMayRefuse)
{
    struct Case {
        const char *name;
        bool canEdit;
        bool handlerKeepsClosed;
        bool opens;
    };
    const Case cases[] = {
        { "handler leaves the flag", true, false, true },
        { "handler clears the flag", true, true, false },
        { "editing switched off", false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChipsWindow w;
        w.items->SetCanEditInTextControl(c.canEdit);
        w.keepEditorClosed = c.handlerKeepsClosed;
        // With no chips, the centre of the contents is empty space.
        w.press(w.items->contentsRect().center());
        // OnBeforeEdit is asked even when editing is switched off, yet the editor is expected to
        // stay closed then.
        EXPECT_EQ(w.beforeEdit, 1);
        EXPECT_EQ(!w.items->TextEditor()->isHidden(), c.opens);
    }
}

TEST(MultiItems, CompletionListsKnownNamesNotYetChippedAndEnterTakesOne)
{
    ChipsWindow w;
    w.items->SetKnownNames(
        { QStringLiteral("bob"), QStringLiteral("Alice"), QStringLiteral("Albert"), QStringLiteral("Carla") });
    w.items->AddItem(QStringLiteral("Alice"), 1);
    w.items->AddItem(QStringLiteral("Bob"), 2);
    // Sorted letter case aside, "Bob" not added twice.
    EXPECT_EQ(w.items->KnownNames(),
        QStringList(
            { QStringLiteral("Albert"), QStringLiteral("Alice"), QStringLiteral("bob"), QStringLiteral("Carla") }));

    w.items->StartEdit();
    QPlainTextEdit *editor = w.items->TextEditor();
    QListWidget *list = w.items->CompletionList();
    // The fragment being completed is the text after the last comma before the caret, here "al"
    // starting at position 5.
    editor->setPlainText(QStringLiteral("Bob, "));
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("al"));
    ASSERT_TRUE(list->isVisible());
    // "Alice" also starts with "al" but is already a chip, so only "Albert" is offered.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Albert"));
    EXPECT_EQ(list->currentRow(), 0);
    // Below the typed line, starting at the fragment.
    QTextCursor fragment(editor->document());
    fragment.setPosition(5);
    // The list's left edge is expected to align with the fragment's start, mapped from viewport to
    // editor coordinates.
    EXPECT_EQ(list->x(), editor->cursorRect(fragment).left() + editor->viewport()->x());
    EXPECT_GT(list->y(), editor->cursorRect(fragment).top());

    // Up and Down stay within the list; Left and Right rebuild it while it shows.
    QTest::keyClick(editor, Qt::Key_Up);
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(editor, Qt::Key_Left);
    ASSERT_TRUE(list->isVisible()); // "a" before the caret: still only "Albert", "Alice" is a chip
    EXPECT_EQ(list->count(), 1);
    QTest::keyClick(editor, Qt::Key_Right);
    // "alb" still matches "Albert", so the list stays shown for Enter to take.
    QTest::keyClicks(editor, QStringLiteral("b"));
    ASSERT_TRUE(list->isVisible());
    // Enter replaces the fragment with the chosen name and puts the caret at 11, the end of "Bob,
    // Albert".
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Bob, Albert"));
    EXPECT_EQ(editor->textCursor().position(), 11);
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_FALSE(list->isVisible()); // a hidden list stays hidden for Left and Right

    // An entry in the middle is replaced up to the next comma; the caret goes behind that comma.
    editor->setPlainText(QStringLiteral("c, Bob"));
    QTextCursor caret(editor->document());
    caret.setPosition(1);
    editor->setTextCursor(caret);
    // A key press that inserts no text is expected to rebuild the list for the fragment before the
    // caret, here "c".
    QTest::keyClick(editor, Qt::Key_Shift);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Carla"));
    const QPoint onItem = list->visualItemRect(list->item(0)).center();
    // A press followed by a double click on the entry takes it.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, onItem);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, onItem);
    // The entry "c" is replaced up to the comma by " Carla", and the caret lands at 7, just behind
    // that comma (space, five letters, comma).
    EXPECT_EQ(editor->toPlainText(), QStringLiteral(" Carla, Bob"));
    EXPECT_EQ(editor->textCursor().position(), 7);

    w.items->ApplyEdit();
    // The leading space is trimmed on apply, and "Carla" is new, so it gets value 100.
    EXPECT_EQ(chipsOf(*w.items), (std::vector<Chip> { { "Carla", 100 }, { "Bob", 2 } }));
}

TEST(MultiItems, AutoSizeFitsTheRowsAndAWideChipOverflowsAlone)
{
    struct Case {
        const char *name;
        int minHeight;
        QStringList captions;
        int rows;
    };
    // This caption is wider than the 160-pixel control, so its chip cannot fit in any row.
    const QString wide = QStringLiteral("A caption far wider than the whole control is");
    // A row count of -1 means the expected height is the minimum height alone.
    const Case cases[] = {
        { "no chip, low minimum", 0, {}, 1 },
        { "no chip, default minimum", 50, {}, -1 },
        { "one row", 0, { QStringLiteral("Ann") }, 1 },
        { "wide chip alone between two rows", 0, { QStringLiteral("Ann"), wide, QStringLiteral("Ben") }, 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TVXMultiItems items;
        items.resize(160, 40);
        items.SetAutoSize(true);
        items.SetMinHeight(c.minHeight);
        // A host lays out what lies below on each resize: the height must be final by then.
        std::vector<int> limitAtResize;
        // Records maximumHeight at each OnResize so the test can check that the final height was
        // already set when a handler runs.
        QObject::connect(&items, &TVXMultiItems::OnResize, &items,
            [&items, &limitAtResize] { limitAtResize.push_back(items.maximumHeight()); });
        for (const QString &caption : c.captions) {
            items.AddItem(caption, 0);
        }
        items.show();
        items.LayoutItems();
        items.LayoutItems(); // once more after the resize
        // Expected contents height is two margins, rows item heights and rows-1 row gaps (for
        // three rows: two margins, three item heights, two gaps), but never below the minimum
        // height.
        const int expected = c.rows < 0
            ? c.minHeight
            : std::max(c.minHeight,
                TVXMultiItems::kItemHeight + TVXMultiItems::kMargin
                    + (c.rows - 1) * (TVXMultiItems::kItemHeight + TVXMultiItems::kRowGap) + TVXMultiItems::kMargin);
        EXPECT_EQ(items.contentsRect().height(), expected);
        ASSERT_FALSE(limitAtResize.empty());
        EXPECT_EQ(limitAtResize.back(), items.height());
        const int wideIndex = int(c.captions.indexOf(wide));
        if (wideIndex >= 0) {
            // The wide chip starts at the left margin of its own row, runs past the contents
            // width, and the chip after it starts a new row.
            const TRect &b = items.ItemObject(wideIndex).Bounds;
            EXPECT_EQ(b.Left, TVXMultiItems::kMargin);
            EXPECT_GT(b.Right, items.contentsRect().width());
            EXPECT_EQ(items.ItemObject(wideIndex + 1).Bounds.Left, TVXMultiItems::kMargin);
        }
    }
    // Clearing keeps the height until the next change.
    TVXMultiItems items;
    items.resize(160, 40);
    items.SetAutoSize(true);
    items.SetMinHeight(0);
    for (int i = 0; i < 6; ++i) {
        items.AddItem(QStringLiteral("Person %1").arg(i), i);
    }
    items.show();
    items.LayoutItems();
    items.LayoutItems();
    const int tall = items.height();
    // Clearing removes every chip, yet the height measured with six chips is expected to stay
    // after another layout pass.
    items.ClearItems();
    items.LayoutItems();
    EXPECT_EQ(items.height(), tall);
}

TEST(MultiItems, PressesDeleteOrClickTheChipUnderThePointerAtThatMoment)
{
    ChipsWindow w;
    w.items->AddItem(QStringLiteral("Ann"), 1);
    w.items->AddItem(QStringLiteral("Ben"), 2);
    w.items->AddItem(QStringLiteral("Cyrus"), 3);
    QSignalSpy highlighted(w.items, &TVXMultiItems::OnItemHighlighted);

    // A press on a chip's caption reports it through OnItemClick and OnItemHighlighted, whose
    // third argument holds the caption.
    w.press(w.pointOn(1, false));
    EXPECT_EQ(w.clicked, (std::vector<Chip> { { "Ben", 2 } }));
    ASSERT_FALSE(highlighted.isEmpty());
    EXPECT_EQ(highlighted.last().at(2).toString(), QStringLiteral("Ben"));

    // After the click above, a press on the delete area of the same chip removes it and reports it
    // through OnDeleteItem.
    w.press(w.pointOn(1, true));
    EXPECT_EQ(w.deleted, (std::vector<Chip> { { "Ben", 2 } }));
    EXPECT_EQ(chipsOf(*w.items), (std::vector<Chip> { { "Ann", 1 }, { "Cyrus", 3 } }));

    // Without moving: the chips moved under the pointer, and the press acts on what is there now.
    const QPoint onLast = w.pointOn(1, false);
    QTest::mouseMove(w.items, onLast);
    // Rebuilding with a single chip leaves nothing under the pointer, so the press is expected to
    // ask OnBeforeEdit and neither click nor delete.
    w.items->ClearItems();
    w.items->AddItem(QStringLiteral("Ann"), 1);
    QTest::mousePress(w.items, Qt::LeftButton, {}, onLast);
    EXPECT_EQ(w.clicked.size(), 1u);
    EXPECT_EQ(w.deleted.size(), 1u);
    EXPECT_EQ(w.beforeEdit, 1);

    // DeleteItem out of range is ignored.
    w.items->DeleteItem(5);
    w.items->DeleteItem(-1);
    EXPECT_EQ(w.deleted.size(), 1u);
}
