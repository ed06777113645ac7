#pragma once

#include <QByteArray>
#include <QString>

namespace vimbrel::controls {

class TVXPropertyEditor;

// Row definitions of a property grid kept as JSON (UTF-8):
//   { "Groups": [ { "Caption": "Camera", "Expanded": true, "Visible": true } ],
//     "Items":  [ { "NameStr": "Make", "GroupIndex": 0, "Visible": true, "IsReadOnly": false,
//                   "ValueTypeInfo": "piString", "StringValue": "..." } ] }
// A row's value is named by "ValueTypeInfo" ("piNoValue", "piInteger", "piReal", "piDateTime", "piString",
// "piStringList") and held in "IntegerValue", "RealValue", "DateTimeValue" (days since 1899-12-30),
// "StringValue", or "StringListValue" (an array of strings) with "ItemIndexValue". A file may hold several grids
// as members named after them.

// Replaces the grid's groups and rows with those of the JSON (the member gridName of it when not empty).
// Groups are read before rows so that each row finds its group. False, with the grid unchanged and a reason in
// error, when the text is not such JSON.
bool LoadPropertyRows(
    TVXPropertyEditor &grid, const QByteArray &json, const QString &gridName = {}, QString *error = nullptr);
// Reads a file of row definitions; false when it cannot be read or is not such JSON.
bool LoadPropertyRowsFile(
    TVXPropertyEditor &grid, const QString &fileName, const QString &gridName = {}, QString *error = nullptr);
// The grid's groups and rows as JSON; properties at their defaults are left out.
QByteArray SavePropertyRows(const TVXPropertyEditor &grid);

} // namespace vimbrel::controls
