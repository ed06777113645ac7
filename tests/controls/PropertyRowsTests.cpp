/*
 * Tests loading and saving grid rows as JSON: LoadPropertyRows fills a TVXPropertyEditor's groups
 * and items from UTF-8 JSON, optionally picking one named editor object from a file that holds
 * several, and SavePropertyRows writes them back out. The fixture's everyEditorJson supplies a
 * sample with every value type, which is checked row by row and then round-tripped through save
 * and load. Malformed input, a wrong top-level shape, an unknown editor name or an unreadable file
 * must fail, and the failures must leave the loaded row count as it was.
 */
#include "GridFixture.h"

using namespace vimbrel::controls;
using vimbrel::controls::test::everyEditorJson;

TEST(PropertyRows, LoadsEveryValueTypeFromUtf8Json)
{
    TVXPropertyEditor grid;
    QString error;
    // The third argument is the editor name, left empty here; error receives the failure reason,
    // which the assertion prints.
    ASSERT_TRUE(LoadPropertyRows(grid, everyEditorJson(), {}, &error)) << error.toStdString();
    ASSERT_EQ(grid.Groups().Count(), 3);
    EXPECT_EQ(grid.Groups().GetItem(1)->Caption(), QStringLiteral("Exposure"));
    EXPECT_TRUE(grid.Groups().GetItem(1)->Expanded());
    EXPECT_FALSE(grid.Groups().GetItem(2)->Expanded());
    ASSERT_EQ(grid.Items().Count(), 9);

    struct Expected {
        QString name;
        TVXPropertyItemType type;
        QString text;
        int group;
    };
    // Rows in file order with name, value type, shown text and group index; -1 means no group, and
    // the non-ASCII lens name checks that UTF-8 text survives decoding.
    const Expected expected[] = {
        { QStringLiteral("Make"), piString, QStringLiteral("Kestrane Optik"), 0 },
        { QStringLiteral("Lens"), piString, QStringLiteral("Объектив 35 mm f/2 — Größe"), 0 },
        { QStringLiteral("ISO speed"), piInteger, QStringLiteral("400"), 1 },
        { QStringLiteral("Exposure bias"), piReal, QStringLiteral("0.0125"), 1 },
        { QStringLiteral("Taken"), piDateTime, TexDateTimePicker::DateTimeText(39585.6041666667), 1 },
        { QStringLiteral("Metering"), piStringList, QStringLiteral("Spot"), 1 },
        { QStringLiteral("Caption"), piString, QStringLiteral("Harbour at dusk"), 2 },
        { QStringLiteral("Notes"), piNoValue, QString(), -1 },
        { QStringLiteral("Hidden"), piInteger, QStringLiteral("7"), -1 },
    };
    for (int i = 0; i < grid.Items().Count(); ++i) {
        const TVXPropertyItem *row = grid.Items().GetItem(i);
        SCOPED_TRACE(row->NameStr().toStdString());
        EXPECT_EQ(row->NameStr(), expected[i].name);
        EXPECT_EQ(row->ValueType(), expected[i].type);
        EXPECT_EQ(row->ValueStr(), expected[i].text);
        EXPECT_EQ(row->GroupIndex(), expected[i].group);
        // Group() is compared only for grouped rows, since ungrouped ones have no group object.
        if (expected[i].group >= 0) {
            EXPECT_EQ(row->Group(), grid.Groups().GetItem(expected[i].group));
        }
    }
    // Flags beyond the value are read too: read-only, visibility, and a missing value for the
    // piNoValue row.
    EXPECT_TRUE(grid.Items().GetItem(1)->IsReadOnly());
    EXPECT_FALSE(grid.Items().GetItem(8)->Visible());
    EXPECT_EQ(grid.Items().GetItem(7)->Value(), nullptr);
}

TEST(PropertyRows, SavedRowsLoadBackTheSame)
{
    TVXPropertyEditor grid;
    ASSERT_TRUE(LoadPropertyRows(grid, everyEditorJson()));
    // Save, load and save again must give identical bytes, so saving loses nothing from this
    // sample.
    const QByteArray saved = SavePropertyRows(grid);
    TVXPropertyEditor copy;
    ASSERT_TRUE(LoadPropertyRows(copy, saved));
    EXPECT_EQ(SavePropertyRows(copy), saved);
    // Exact double comparison checks that reals and dates come back with every digit intact.
    EXPECT_EQ(static_cast<TVXPropertyItemReal *>(copy.Items().GetItem(3)->Value())->Value(), 0.0125);
    EXPECT_EQ(static_cast<TVXPropertyItemDateTime *>(copy.Items().GetItem(4)->Value())->Value(), 39585.6041666667);
}

TEST(PropertyRows, PicksAGridByNameAndRefusesWhatIsNotRows)
{
    // Two editors in one file; the second has an unknown type name and an integer that does not
    // fit the integer value.
    const QByteArray file = R"({ "EXIFEditor": { "Items": [ { "NameStr": "Make", "ValueTypeInfo": "piString",
        "StringValue": "A" } ] }, "IPTCEditor": { "Groups": [ { "Caption": "Origin" } ], "Items": [
        { "NameStr": "City", "GroupIndex": 0, "ValueTypeInfo": "piSomethingElse", "StringValue": "B" },
        { "NameStr": "Count", "ValueTypeInfo": "piInteger", "IntegerValue": 99999999999 } ] } })";
    TVXPropertyEditor grid;
    ASSERT_TRUE(LoadPropertyRows(grid, file, QStringLiteral("IPTCEditor")));
    ASSERT_EQ(grid.Items().Count(), 2);
    EXPECT_EQ(grid.Items().GetItem(0)->Value(), nullptr); // an unknown type name gives no value
    EXPECT_EQ(grid.Items().GetItem(0)->Group(), grid.Groups().GetItem(0));
    EXPECT_EQ(grid.Items().GetItem(1)->ValueStr(), QString()); // out of range: not stored

    QString error;
    // Broken JSON, a top-level array and an Items field that is not an array must each fail with a
    // message.
    for (const QByteArray &bad : { QByteArray("{ not json"), QByteArray("[1, 2]"), QByteArray(R"({"Items": 3})") }) {
        EXPECT_FALSE(LoadPropertyRows(grid, bad, {}, &error)) << bad.constData();
        EXPECT_FALSE(error.isEmpty());
    }
    // Naming an editor the file lacks fails as well.
    EXPECT_FALSE(LoadPropertyRows(grid, file, QStringLiteral("NoSuchEditor")));
    EXPECT_EQ(grid.Items().Count(), 2); // unchanged by the failures
    // A file that cannot be opened makes the file loader return false.
    EXPECT_FALSE(LoadPropertyRowsFile(grid, QStringLiteral("/nonexistent/rows.json")));
}
