#pragma once

#include "controls/PropertyRows.h"
#include "controls/VXPropertyEditor.h"
#include "controls/exDateTimePicker.h"

#include <QFile>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <memory>

namespace vimbrel::controls::test {

// The row definitions with one row of every value type, three groups (the last collapsed), a row without a
// value and a hidden row.
inline QByteArray everyEditorJson()
{
    QFile file(QStringLiteral(VIMBREL_CONTROLS_TEST_DATA "/EveryEditor.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A shown grid without a border, so its client is exactly size (less the scroll bar's width when shown).
inline std::unique_ptr<TVXPropertyEditor> shownGrid(QSize size = QSize(300, 200))
{
    auto grid = std::make_unique<TVXPropertyEditor>();
    grid->Glue().SetBorderStyle(bsNone);
    grid->resize(size);
    grid->show();
    return grid;
}

inline TVXPropertyItem *addRow(TVXPropertyEditor &grid, const QString &name, int groupIndex = -1)
{
    TVXPropertyItem *row = grid.Items().Add();
    row->SetNameStr(name);
    row->SetGroupIndex(groupIndex);
    return row;
}

} // namespace vimbrel::controls::test
