/*
 * Tests for property grid rows: how each typed value formats through the row's ValueStr, when the
 * items collection emits changed, that a row owns and frees its value, how group row lists track
 * the row collection, and that copying groups and items gives an independent grid. Each test
 * builds a TVXPropertyEditor and adds rows through Items() or the fixture's addRow. Values are
 * attached by SetValue with a CreatePropertyValue result, which typedValue wraps and casts back to
 * the concrete class.
 */
#include "GridFixture.h"

#include <QSignalSpy>

using namespace vimbrel::controls;
using vimbrel::controls::test::addRow;

namespace {

// Replaces the row's value with a fresh one of the given type tag and returns it as T; the caller
// must pair T with the matching tag, since static_cast does not check it.
template <typename T> T *typedValue(TVXPropertyItem *row, TVXPropertyItemType type)
{
    row->SetValue(CreatePropertyValue(type));
    return static_cast<T *>(row->Value());
}

// Copies the group's rows into a vector so a test can compare the whole list, in order, with one
// EXPECT_EQ.
std::vector<TVXPropertyItem *> rowsOf(const TVXPropertyGroup *group)
{
    return group->RowList();
}

} // namespace

TEST(PropertyValues, TextForms)
{
    TVXPropertyEditor grid;
    TVXPropertyItem *row = grid.Items().Add();
    // A freshly added row has no value object, so it reports piNoValue and empty text.
    EXPECT_EQ(row->ValueType(), piNoValue);
    EXPECT_EQ(row->ValueStr(), QString());

    auto *integer = typedValue<TVXPropertyItemInteger>(row, piInteger);
    EXPECT_EQ(row->ValueType(), piInteger);
    EXPECT_EQ(integer->Owner(), row);
    EXPECT_EQ(row->ValueStr(), QString()); // 0 shows nothing
    integer->SetValue(-42);
    EXPECT_EQ(row->ValueStr(), QStringLiteral("-42"));

    auto *real = typedValue<TVXPropertyItemReal>(row, piReal);
    // Each pair is a value and its expected text: zero prints empty, the others print without
    // trailing zeros, and 1e-300 stays in exponent form.
    for (const auto &[value, text] : std::vector<std::pair<double, QString>> { { 0.0, QString() },
             { 0.5, QStringLiteral("0.5") }, { 0.0125, QStringLiteral("0.0125") },
             { 1234567.25, QStringLiteral("1234567.25") }, { 1e-300, QStringLiteral("1e-300") } }) {
        real->SetValue(value);
        // Streaming the value names the failing case in the test output.
        EXPECT_EQ(row->ValueStr(), text) << value;
    }

    auto *date = typedValue<TVXPropertyItemDateTime>(row, piDateTime);
    EXPECT_EQ(row->ValueStr(), QString());
    // The initial zero and a negative date both show empty text.
    date->SetValue(-3);
    EXPECT_EQ(row->ValueStr(), QString());
    date->SetValue(39585.5);
    // A valid date must format exactly as the date-time picker formats it, so the grid and its
    // editor show the same text.
    EXPECT_EQ(row->ValueStr(), TexDateTimePicker::DateTimeText(39585.5));
    EXPECT_TRUE(row->ValueStr().contains(QStringLiteral("2008")));

    auto *list = typedValue<TVXPropertyItemStringList>(row, piStringList);
    list->Strings = QStringList { QStringLiteral("Auto"), QStringLiteral("Manual") };
    // Index 3 is past the two entries, so the row shows nothing rather than failing.
    list->SetItemIndex(3);
    EXPECT_EQ(row->ValueStr(), QString());
    list->SetItemIndex(1);
    EXPECT_EQ(row->ValueStr(), QStringLiteral("Manual"));
    // Clear resets only the selection to -1 and keeps the entries.
    list->Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Strings.size(), 2);

    auto *text = typedValue<TVXPropertyItemString>(row, piString);
    text->SetValue(QStringLiteral("f/2.8"));
    // The hook gets the stored value and rewrites only the shown text, so ValueStr shows the
    // prefix.
    text->OnGetText = [](const TVXPropertyItemString &, const QString &value, QString &shown) {
        shown = QStringLiteral("Aperture ") + value;
    };
    EXPECT_EQ(row->ValueStr(), QStringLiteral("Aperture f/2.8"));
    text->Clear();
    EXPECT_EQ(text->Value(), QString());
}

TEST(PropertyValues, OnlyAChangedValueNotifies)
{
    TVXPropertyEditor grid;
    TVXPropertyItem *row = grid.Items().Add();
    auto *real = typedValue<TVXPropertyItemReal>(row, piReal);
    auto *list = typedValue<TVXPropertyItemStringList>(grid.Items().Add(), piStringList);
    // The spy is attached after the rows and values exist, so their creation is not counted.
    QSignalSpy changed(&grid.Items(), &TVXPropertyItems::changed);

    // Setting values they already hold, 0.0 and the no-selection index -1, must emit nothing.
    real->SetValue(0.0);
    list->SetItemIndex(-1);
    list->Strings.append(QStringLiteral("entry")); // entries do not notify
    EXPECT_EQ(changed.count(), 0);
    real->SetValue(2.5);
    list->SetItemIndex(0);
    // One signal each for the real and the list.
    EXPECT_EQ(changed.count(), 2);
    real->Clear(); // no notification
    EXPECT_EQ(changed.count(), 2);
}

TEST(PropertyValues, AReplacedValueIsFreed)
{
    // Subclass whose destructor flips a flag owned by the test, so freeing can be observed.
    struct Tracked : TVXPropertyItemInteger {
        explicit Tracked(bool &freed)
            : m_freed(freed)
        {
        }
        ~Tracked() override { m_freed = true; }
        bool &m_freed;
    };
    bool firstFreed = false;
    bool secondFreed = false;
    {
        TVXPropertyEditor grid;
        TVXPropertyItem *row = grid.Items().Add();
        // The second SetValue must destroy the first value at once, not when the row goes.
        row->SetValue(std::make_unique<Tracked>(firstFreed));
        row->SetValue(std::make_unique<Tracked>(secondFreed));
        EXPECT_TRUE(firstFreed);
        EXPECT_FALSE(secondFreed);
        // Deleting the row frees the value it still holds.
        grid.Items().Delete(0);
        EXPECT_TRUE(secondFreed);
    }
}

TEST(PropertyGroups, RowListsFollowTheRowCollection)
{
    TVXPropertyEditor grid;
    TVXPropertyGroup *first = grid.Groups().Add();
    TVXPropertyGroup *second = grid.Groups().Add();
    // The last argument is the group index; each group lists its rows in collection order.
    TVXPropertyItem *a = addRow(grid, QStringLiteral("a"), 0);
    TVXPropertyItem *b = addRow(grid, QStringLiteral("b"), 1);
    TVXPropertyItem *c = addRow(grid, QStringLiteral("c"), 0);
    TVXPropertyItem *stray = addRow(grid, QStringLiteral("stray"), 5); // names no group
    EXPECT_EQ(rowsOf(first), (std::vector<TVXPropertyItem *> { a, c }));
    EXPECT_EQ(rowsOf(second), (std::vector<TVXPropertyItem *> { b }));
    // An out-of-range group index leaves the row with no group instead of failing.
    EXPECT_EQ(stray->Group(), nullptr);

    c->SetIndex(0); // moving a row keeps its group's list in collection order
    EXPECT_EQ(rowsOf(first), (std::vector<TVXPropertyItem *> { c, a }));
    // a lands ahead of b in group 1 because a now comes first in the collection.
    a->SetGroupIndex(1);
    EXPECT_EQ(rowsOf(first), (std::vector<TVXPropertyItem *> { c }));
    EXPECT_EQ(rowsOf(second), (std::vector<TVXPropertyItem *> { a, b }));

    grid.Items().Delete(b->Index());
    EXPECT_EQ(rowsOf(second), (std::vector<TVXPropertyItem *> { a }));
    grid.Groups().Delete(1); // its rows stay, in no group's list
    EXPECT_EQ(a->Group(), nullptr);
    // c, a and stray all survive the group deletion.
    EXPECT_EQ(grid.Items().Count(), 3);
}

TEST(PropertyGroups, CopiedCollectionsAreIndependent)
{
    TVXPropertyEditor source;
    source.Groups().Add()->SetCaption(QStringLiteral("Camera"));
    TVXPropertyItem *row = addRow(source, QStringLiteral("ISO"), 0);
    typedValue<TVXPropertyItemInteger>(row, piInteger)->SetValue(200);
    // Modified is set on the source to show that a copy starts unmodified.
    row->Modified = true;

    TVXPropertyEditor copy;
    // Groups are copied first; the copied row must then point at the copy's own group, not the
    // source's.
    copy.SetGroups(source.Groups());
    copy.SetItems(source.Items());
    ASSERT_EQ(copy.Items().Count(), 1);
    TVXPropertyItem *copied = copy.Items().GetItem(0);
    EXPECT_EQ(copied->ValueStr(), QStringLiteral("200"));
    EXPECT_FALSE(copied->Modified);
    EXPECT_EQ(copied->Group(), copy.Groups().GetItem(0));
    // Changing the source value afterwards must not reach the copy, so the copy holds its own
    // value object.
    static_cast<TVXPropertyItemInteger *>(row->Value())->SetValue(5);
    EXPECT_EQ(copied->ValueStr(), QStringLiteral("200"));
}
