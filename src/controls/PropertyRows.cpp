/*
 * Reads and writes a property grid's groups and rows as JSON. LoadPropertyRows checks the
 * document's whole shape before touching the grid, then clears it and rebuilds groups first, then
 * rows, each row's value built by readValue from its type name. SavePropertyRows walks groups and
 * rows in order, writing each row through writeRow and omitting properties at their defaults. The
 * readers' fallbacks restore exactly those defaults, so a saved document loads back the same.
 */
#include "controls/PropertyRows.h"

#include "controls/VXPropertyEditor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vimbrel::controls {

namespace {

const QString kGroups = QStringLiteral("Groups");
const QString kItems = QStringLiteral("Items");

// Lets every failure path set the optional reason and return false in one statement.
bool fail(QString *error, const QString &reason)
{
    if (error) {
        *error = reason;
    }
    return false;
}

// An integer key within the 32-bit range, else fallback.
int intOf(const QJsonObject &object, const QString &key, int fallback)
{
    const QJsonValue value = object.value(key);
    // A missing key or a non-number, such as the string "5", gives the fallback.
    if (!value.isDouble()) {
        return fallback;
    }
    const double number = value.toDouble();
    // Out-of-range numbers give the fallback rather than reaching the cast, so 3e9 as GroupIndex
    // reads as -1; in-range fractions are truncated toward zero, 2.7 becoming 2.
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        return fallback;
    }
    return static_cast<int>(number);
}

void readValue(TVXPropertyItem &row, const QJsonObject &object)
{
    // A row without ValueTypeInfo keeps the value it was created with.
    if (!object.contains(QStringLiteral("ValueTypeInfo"))) {
        return;
    }
    // Each cast below relies on the created value object being the class matching type.
    const TVXPropertyItemType type = PropertyItemTypeFromName(object.value(QStringLiteral("ValueTypeInfo")).toString());
    row.SetValue(CreatePropertyValue(type));
    switch (type) {
    case piNoValue:
        break;
    case piInteger:
        static_cast<TVXPropertyItemInteger *>(row.Value())->SetValue(intOf(object, QStringLiteral("IntegerValue"), 0));
        break;
    case piReal:
        // A missing RealValue reads as 0, as does a missing DateTimeValue below.
        static_cast<TVXPropertyItemReal *>(row.Value())->SetValue(object.value(QStringLiteral("RealValue")).toDouble());
        break;
    case piDateTime:
        static_cast<TVXPropertyItemDateTime *>(row.Value())
            ->SetValue(object.value(QStringLiteral("DateTimeValue")).toDouble());
        break;
    case piString:
        static_cast<TVXPropertyItemString *>(row.Value())
            ->SetValue(object.value(QStringLiteral("StringValue")).toString());
        break;
    case piStringList: {
        auto *list = static_cast<TVXPropertyItemStringList *>(row.Value());
        // Non-string entries in the array become empty strings.
        list->Strings.clear();
        for (const QJsonValue &entry : object.value(QStringLiteral("StringListValue")).toArray()) {
            list->Strings.append(entry.toString());
        }
        // A missing or out-of-range ItemIndexValue gives -1.
        list->SetItemIndex(intOf(object, QStringLiteral("ItemIndexValue"), -1));
        break;
    }
    }
}

QJsonObject writeRow(const TVXPropertyItem &row)
{
    QJsonObject object;
    // Only non-default properties are written; on load a missing NameStr reads as empty,
    // GroupIndex as -1, Visible as true and IsReadOnly as false.
    if (!row.NameStr().isEmpty()) {
        object.insert(QStringLiteral("NameStr"), row.NameStr());
    }
    if (row.GroupIndex() != -1) {
        object.insert(QStringLiteral("GroupIndex"), row.GroupIndex());
    }
    if (!row.Visible()) {
        object.insert(QStringLiteral("Visible"), false);
    }
    if (row.IsReadOnly()) {
        object.insert(QStringLiteral("IsReadOnly"), true);
    }
    const TVXPropertyItemValue *value = row.Value();
    // Written for every row, piNoValue included, so loading always recreates a value object.
    object.insert(QStringLiteral("ValueTypeInfo"), PropertyItemTypeName(row.ValueType()));
    switch (row.ValueType()) {
    case piNoValue:
        break;
    case piInteger:
        object.insert(QStringLiteral("IntegerValue"), static_cast<const TVXPropertyItemInteger *>(value)->Value());
        break;
    case piReal:
        object.insert(QStringLiteral("RealValue"), static_cast<const TVXPropertyItemReal *>(value)->Value());
        break;
    case piDateTime:
        object.insert(QStringLiteral("DateTimeValue"), static_cast<const TVXPropertyItemDateTime *>(value)->Value());
        break;
    case piString:
        object.insert(QStringLiteral("StringValue"), static_cast<const TVXPropertyItemString *>(value)->Value());
        break;
    case piStringList: {
        const auto *list = static_cast<const TVXPropertyItemStringList *>(value);
        object.insert(QStringLiteral("StringListValue"), QJsonArray::fromStringList(list->Strings));
        // Written even when it is -1.
        object.insert(QStringLiteral("ItemIndexValue"), list->ItemIndex());
        break;
    }
    }
    return object;
}

} // namespace

bool LoadPropertyRows(TVXPropertyEditor &grid, const QByteArray &json, const QString &gridName, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Broken text reports the parser's reason; valid JSON that is not an object, such as an array,
    // reports "not a JSON object".
    if (!document.isObject()) {
        return fail(error,
            parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                         : QStringLiteral("not a JSON object"));
    }
    QJsonObject root = document.object();
    // With gridName "Main" the rows come from root["Main"]; a missing or non-object member fails
    // before the grid changes.
    if (!gridName.isEmpty()) {
        if (!root.value(gridName).isObject()) {
            return fail(error, QStringLiteral("no rows for %1").arg(gridName));
        }
        root = root.value(gridName).toObject();
    }
    // Absent arrays load as empty; only a present non-array fails, and this check comes before the
    // clear so a rejected document leaves the grid as it was.
    if ((root.contains(kGroups) && !root.value(kGroups).isArray())
        || (root.contains(kItems) && !root.value(kItems).isArray())) {
        return fail(error, QStringLiteral("Groups and Items must be arrays"));
    }

    // From here the load has no failure path, so the grid is never left half-loaded.
    grid.Items().Clear();
    grid.Groups().Clear();
    for (const QJsonValue &entry : root.value(kGroups).toArray()) {
        // A non-object entry reads as an empty object and still adds a group with an empty
        // caption, expanded and visible.
        const QJsonObject object = entry.toObject();
        TVXPropertyGroup *group = grid.Groups().Add();
        group->SetCaption(object.value(QStringLiteral("Caption")).toString());
        group->SetExpanded(object.value(QStringLiteral("Expanded")).toBool(true));
        group->SetVisible(object.value(QStringLiteral("Visible")).toBool(true));
    }
    for (const QJsonValue &entry : root.value(kItems).toArray()) {
        const QJsonObject object = entry.toObject();
        // Likewise a non-object entry adds a row with every property at its default.
        TVXPropertyItem *row = grid.Items().Add();
        row->SetNameStr(object.value(QStringLiteral("NameStr")).toString());
        // The index is stored as read, without checking it against the number of groups.
        row->SetGroupIndex(intOf(object, QStringLiteral("GroupIndex"), -1));
        row->SetVisible(object.value(QStringLiteral("Visible")).toBool(true));
        row->SetIsReadOnly(object.value(QStringLiteral("IsReadOnly")).toBool(false));
        readValue(*row, object);
    }
    return true;
}

bool LoadPropertyRowsFile(TVXPropertyEditor &grid, const QString &fileName, const QString &gridName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(error, file.errorString());
    }
    return LoadPropertyRows(grid, file.readAll(), gridName, error);
}

QByteArray SavePropertyRows(const TVXPropertyEditor &grid)
{
    QJsonArray groups;
    for (int i = 0; i < grid.Groups().Count(); ++i) {
        const TVXPropertyGroup *group = grid.Groups().GetItem(i);
        QJsonObject object;
        object.insert(QStringLiteral("Caption"), group->Caption());
        if (!group->Expanded()) {
            object.insert(QStringLiteral("Expanded"), false);
        }
        if (!group->Visible()) {
            object.insert(QStringLiteral("Visible"), false);
        }
        groups.append(object);
    }
    QJsonArray items;
    for (int i = 0; i < grid.Items().Count(); ++i) {
        items.append(writeRow(*grid.Items().GetItem(i)));
    }
    QJsonObject root;
    root.insert(kGroups, groups);
    root.insert(kItems, items);
    // Both arrays are always written, even when empty.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace vimbrel::controls
