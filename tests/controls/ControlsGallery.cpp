// Renders the property grid with each in-place editor open, and the date and time picker, under the dark skin
// and without it, into PNG files for looking at. Usage: vimbrel_controls_gallery <output folder>
#include "controls/PropertyRows.h"
#include "controls/VXPropertyEditor.h"
#include "controls/exDateTimePicker.h"
#include "platform/skin/SkinManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>

using namespace vimbrel::controls;

namespace {

const char *const kEditedRows[] = { "ISO speed", "Exposure bias", "Taken", "Metering", "Make" };

// One grab of the grid per edited row, stacked, with the picker below.
QImage sheet(const QByteArray &rows, bool skinned)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Property grid"));
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new TVXPropertyEditor(&window);
    grid->setObjectName(QStringLiteral("EXIFEditor"));
    auto *picker = new TexDateTimePicker(&window);
    layout->addWidget(grid);
    layout->addWidget(picker);
    window.resize(380, 330);
    LoadPropertyRows(*grid, rows);
    grid->SetShowGroups(true);
    grid->SetItemHeight(23);
    grid->SetGroupHeight(23);
    if (skinned) {
        grid->SetItemNameSkin(QStringLiteral("SPEEDBUTTON"));
        grid->SetItemValueSkin(QStringLiteral("ALPHAEDIT"));
        grid->SetColor(QColor(0x53, 0x53, 0x53));
        grid->Glue().SkinData().customColor = true;
    }
    picker->SetDateTimeValue(39585.6041666667);
    window.show();
    QApplication::setActiveWindow(&window);
    grid->SetColumnNameWidth(120);
    grid->Groups().GetItem(2)->SetExpanded(true);
    // Mark one row changed so its bold value shows.
    grid->Items().GetItem(0)->Modified = true;

    std::vector<QImage> shots;
    for (const char *name : kEditedRows) {
        for (int i = 0; i < grid->Items().Count(); ++i) {
            TVXPropertyItem *row = grid->Items().GetItem(i);
            if (row->NameStr() == QLatin1String(name)) {
                if (const auto top = grid->ScrollIntoView({ nullptr, row })) {
                    grid->ShowEditor(row, *top);
                }
            }
        }
        QApplication::processEvents();
        shots.push_back(window.grab().toImage());
    }
    grid->HideEditor(false);
    int height = 0;
    for (const QImage &shot : shots) {
        height += shot.height();
    }
    QImage result(shots.front().width(), height, QImage::Format_RGB32);
    QPainter painter(&result);
    int y = 0;
    for (const QImage &shot : shots) {
        painter.drawImage(0, y, shot);
        y += shot.height();
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QFile file(QStringLiteral(VIMBREL_CONTROLS_TEST_DATA "/EveryEditor.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray rows = file.readAll();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    sheet(rows, false).save(folder + QStringLiteral("/grid-plain.png"));
    vimbrel::skin::SkinManager manager;
    manager.setActive(true);
    sheet(rows, true).save(folder + QStringLiteral("/grid-skinned.png"));
    return 0;
}
