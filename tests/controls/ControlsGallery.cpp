// Renders the property grid with each in-place editor open with the date and time picker, the track bars,
// spin bars, compass dials and tag chips, and the grouped list of picture types, under the dark skin and without
// it, into PNG files for looking at.
// Usage: vimbrel_controls_gallery <output folder>
#include "controls/Compass.h"
#include "controls/PropertyRows.h"
#include "controls/SpinBar.h"
#include "controls/VXMultiItems.h"
#include "controls/VXPropertyEditor.h"
#include "controls/aceListView.h"
#include "controls/exDateTimePicker.h"
#include "platform/skin/SkinManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>

using namespace vimbrel::controls;

namespace {

// Each name is matched against the rows' NameStr and gives one stacked shot; a name with no
// matching row still adds a shot.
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
    // Fills the grid from the JSON bytes that main reads.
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
        // Every row is scanned for the name. The editor opens at the top position ScrollIntoView
        // yields, and none opens when it yields nothing.
        for (int i = 0; i < grid->Items().Count(); ++i) {
            TVXPropertyItem *row = grid->Items().GetItem(i);
            if (row->NameStr() == QLatin1String(name)) {
                if (const auto top = grid->ScrollIntoView({ nullptr, row })) {
                    grid->ShowEditor(row, *top);
                }
            }
        }
        // Lets the opened editor lay out and paint before the window is grabbed.
        QApplication::processEvents();
        shots.push_back(window.grab().toImage());
    }
    // Closes the last open editor before the window and grid are destroyed.
    grid->HideEditor(false);
    // Shots are stacked top to bottom; the sheet takes the first shot's width, and kEditedRows has
    // five names, so shots is never empty.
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

// The track bar, spin bar and compass dial in the settings the editor's tools give them.
QImage controlsPage()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Controls"));
    auto *layout = new QGridLayout(&window);
    const auto label = [&](const QString &text, int row) { layout->addWidget(new QLabel(text), row, 0); };

    label(QStringLiteral("Own colours"), 0);
    // Default painting with the track bar's own colours, next to a skinned bar with box ticks
    // whose thumb uses the PANEL section.
    auto *plain = new TEnTrackBar;
    plain->SetDefaultPaint(true);
    plain->SetPosition(3);
    plain->setFixedSize(200, 40);
    layout->addWidget(plain, 0, 1);

    label(QStringLiteral("Skinned, box ticks"), 1);
    auto *boxed = new TEnTrackBar;
    boxed->SetThumbStyle(tsBox);
    boxed->SetMax(6);
    boxed->SetMin(1);
    boxed->SetPosition(2);
    boxed->SetThumbBarWidth(8);
    boxed->SetThumbBarHeight(18);
    boxed->SetTickWidth(3);
    boxed->SetTrackWidth(6);
    boxed->SetThumbBarSection(QStringLiteral("PANEL"));
    boxed->setFixedSize(200, 40);
    layout->addWidget(boxed, 1, 1);

    const struct {
        const char *name;
        int min;
        int max;
        int position;
        int frequency;
    } spins[]
        = { { "Brightness", -255, 255, 40, 25 }, { "Saturation", -100, 100, -30, 10 }, { "Amount", 0, 100, 75, 10 } };
    int row = 2;
    // One labelled spin bar per entry, with the range, tick frequency and start position from the
    // table.
    for (const auto &spin : spins) {
        label(QString::fromLatin1(spin.name), row);
        auto *bar = new TsSpinBar;
        bar->SetSpinEditWidth(50);
        bar->SetMin(spin.min);
        bar->SetMax(spin.max);
        bar->TrackBar()->SetFrequency(spin.frequency);
        bar->TrackBar()->SetThumbBarHeight(16);
        bar->SetPosition(spin.position);
        bar->setFixedWidth(190);
        layout->addWidget(bar, row++, 1);
    }

    auto *vertical = new TEnTrackBar;
    vertical->setFixedSize(40, 150);
    vertical->SetPosition(7);
    // After three spin bars row is 5, so the vertical bar spans rows 0 to 4 of the third column.
    layout->addWidget(vertical, 0, 2, row, 1);

    label(QStringLiteral("Angles"), row);
    auto *dials = new QWidget;
    auto *dialRow = new QHBoxLayout(dials);
    auto *blur = new TCompass;
    blur->setFixedSize(57, 57);
    blur->SetPosition(30);
    auto *rotate = new TCompass;
    rotate->setFixedSize(65, 65);
    rotate->SetInverted(true);
    rotate->SetShowTicks(true);
    rotate->SetFrequency(45);
    rotate->SetShift(90);
    rotate->SetPosition(120);
    // A 90-degree wedge with a custom width of 100, wider than its 70 by 50 widget. Its centre is
    // placed at (35, 50), mid-width on the bottom edge.
    auto *straight = new TCompass;
    straight->setFixedSize(70, 50);
    straight->SetShape(csWedge);
    straight->SetWedgeAngle(90);
    straight->SetCompassSize(csCustom);
    straight->SetCompassWidth(100);
    straight->SetHorizPos(hpCustom);
    straight->SetVertPos(vpCustom);
    straight->SetCenterX(35);
    straight->SetCenterY(50);
    straight->SetInverted(true);
    straight->SetShowTicks(true);
    straight->SetFrequency(15);
    straight->SetShift(135);
    straight->SetPosition(45);
    // Each dial is painted in the window's background colour.
    for (TCompass *dial : { blur, rotate, straight }) {
        dial->SetColor(window.palette().color(QPalette::Window));
        dialRow->addWidget(dial);
    }
    dialRow->addStretch();
    layout->addWidget(dials, row, 1, 1, 2);

    window.resize(360, 330);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    return window.grab().toImage();
}

// The picture types as the options window lists them: one group per format, the extensions as items.
QImage listPage(TViewStyle style, bool dragging = false)
{
    const struct {
        const char *format;
        std::vector<const char *> extensions;
    } formats[] = {
        { "BMP", { "BMP", "DIB", "RLE" } },
        { "GIF", { "GIF" } },
        { "JP2", { "JP2", "J2K" } },
        { "JPC", { "JPC", "J2C" } },
        { "JPEG", { "JPG", "JPEG", "JPE" } },
        { "PBM", { "PBM" } },
        { "PCX", { "PCX" } },
        { "PGM", { "PGM" } },
        { "PIX", { "PIX" } },
        { "PNG", { "PNG" } },
        { "PPM", { "PPM" } },
        { "PXM", { "PXM" } },
        { "TGA", { "VST", "TGA", "TARGA", "VDA", "ICB" } },
        { "TIF", { "TIFF", "TIF", "FAX", "G3N", "G3F" } },
    };
    QWidget window;
    window.setWindowTitle(QStringLiteral("File types"));
    auto *layout = new QVBoxLayout(&window);
    auto *list = new TacListView(&window);
    list->setObjectName(QStringLiteral("lvFiles"));
    layout->addWidget(list);
    // Fourteen icons of stepped hue, one per format group, since each item's image index is its
    // group's index.
    auto *icons = new TImageList(16, 16, &window);
    for (int i = 0; i < 14; ++i) {
        QPixmap icon(16, 16);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setBrush(QColor::fromHsv(i * 25, 150, 220));
        painter.setPen(QColor::fromHsv(i * 25, 200, 120));
        painter.drawRoundedRect(1, 2, 13, 12, 2, 2);
        painter.end();
        icons->Add(icon);
    }
    list->SetSmallImages(icons);
    list->SetGroupHeight(35);
    list->SetListItemWidth(iwFixed);
    QFont bold = list->GroupFont();
    bold.setBold(true);
    list->SetGroupFont(bold);
    list->SetGridLines(glHorizontal);
    list->SetCheckBoxes(lcCheck);
    list->Glue().SkinData().setSection(QStringLiteral("ALPHAEDIT"));
    // The group header shows visible checked items over visible items.
    QObject::connect(list, &TacListView::OnGetGroupCount, [](TacListGroup *group, QString &count) {
        count
            = QString::asprintf("%d/%d", group->GetItemsCount(ifChecked | ifVisible), group->GetItemsCount(ifVisible));
    });
    // The columns, groups and items are added inside one update that EndUpdate closes.
    list->BeginUpdate();
    TacListColumn *extension = list->Columns().Add();
    extension->SetCaption(QStringLiteral("Extension"));
    extension->SetWidth(110);
    TacListColumn *description = list->Columns().Add();
    description->SetCaption(QStringLiteral("Description"));
    description->SetWidth(220);
    int index = 0;
    for (const auto &format : formats) {
        TacListGroup *group = list->Groups().Add();
        group->SetCaption(QString::fromLatin1(format.format));
        for (const char *name : format.extensions) {
            TacListItem *item = list->Items().Add();
            item->SetCaption(QString::fromLatin1(name));
            item->SetImageIndex(group->Index());
            item->SetGroupIndex(group->Index());
            item->SubItems().append(
                QStringLiteral("%1 %2 Image").arg(QString::fromLatin1(format.format), QString::fromLatin1(name)));
            // Items at running index 1, 4, 7 and so on are left unchecked, so the BMP group reads
            // 2/3.
            item->SetChecked(index % 3 != 1);
            ++index;
        }
    }
    // The JP2 group is shown collapsed.
    list->Groups().GetItem(2)->SetExpanded(false);
    list->EndUpdate(true);
    extension->SetSortKind(skASC);
    // Views other than the report switch item width to autosize.
    if (style != vsReport) {
        list->SetViewStyle(style);
        list->SetListItemWidth(iwAutosize);
    }
    window.resize(400, 440);
    window.show();
    QApplication::setActiveWindow(&window);
    list->setFocus();
    // After sorting: BMP, DIB, FAX ... ; DIB selected and focused, BMP under the mouse.
    list->Items().GetItem(1)->SetSelected(true);
    list->SetFocusedElement(list->Items().GetItem(1));
    list->SetHotElement(list->Items().GetItem(0));
    QApplication::processEvents();
    if (dragging) {
        // "Extension" taken by the mouse past the left edge of "Description", half way through the slide.
        list->Columns().SetAllowItemsReorder(true);
        QWidget *viewport = list->viewport();
        // Sends mouse events straight to the viewport, with the global position mapped from the
        // local one.
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        // The press at x 40 lies inside the 110-wide Extension header; the move to x 150 passes
        // Description's left edge at 110.
        send(QEvent::MouseButtonPress, QPoint(40, 10), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, QPoint(150, 10), Qt::NoButton, Qt::LeftButton);
        // Each Execute runs one animation step directly, so the frame grabbed depends on this
        // count and not on timing.
        for (int step = 0; step < 8; ++step) {
            list->Animator().Execute();
        }
        QImage shot = window.grab().toImage();
        // The release comes after the grab, so the shot shows the column still held.
        send(QEvent::MouseButtonRelease, QPoint(150, 10), Qt::LeftButton, Qt::NoButton);
        return shot;
    }
    return window.grab().toImage();
}

// Tag chips wrapping into rows, one under the pointer, and a narrow control whose wide chip overflows.
QImage chipsPage()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Chips"));
    auto *layout = new QVBoxLayout(&window);
    auto *chips = new TVXMultiItems;
    chips->SetAutoSize(true);
    chips->setFixedWidth(230);
    // The names include non-ASCII letters given as UTF-8 escapes, plus a chip reading "...".
    for (const char *name : { "Ann Whitfield", "Bob", "Zo\u00eb \u00c5ngstr\u00f6m", "..." }) {
        chips->AddItem(QString::fromUtf8(name), 0);
    }
    auto *narrow = new TVXMultiItems;
    narrow->SetAutoSize(true);
    // A 120-wide control holds a chip wider than itself.
    narrow->SetMinHeight(0);
    narrow->setFixedWidth(120);
    narrow->AddItem(QStringLiteral("Bartholomew Featherstonehaugh"), 0);
    layout->addWidget(chips);
    layout->addWidget(narrow);
    layout->addStretch();
    window.resize(260, 150);
    window.show();
    QApplication::setActiveWindow(&window);
    for (TVXMultiItems *control : { chips, narrow }) {
        control->LayoutItems();
        control->LayoutItems();
    }
    // Chip 1's bounds are in contents coordinates. Adding the contents rectangle's offset gives
    // widget coordinates, and the point sits 6 right and 8 down inside the chip.
    const auto &bob = chips->ItemObject(1).Bounds;
    const QPointF over(bob.Left + 6 + chips->contentsRect().left(), bob.Top + 8 + chips->contentsRect().top());
    QMouseEvent move(QEvent::MouseMove, over, chips->mapToGlobal(over), Qt::NoButton, {}, {});
    QApplication::sendEvent(chips, &move);
    QApplication::processEvents();
    return window.grab().toImage();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The usage check runs after QApplication is built. Bad usage exits with 2; a data file that
    // will not open exits with 1.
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
    // A fixed font keeps text metrics in the images independent of the system default.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    sheet(rows, false).save(folder + QStringLiteral("/grid-plain.png"));
    controlsPage().save(folder + QStringLiteral("/controls-plain.png"));
    listPage(vsReport).save(folder + QStringLiteral("/list-plain.png"));
    listPage(vsSmallIcon).save(folder + QStringLiteral("/list-flow-plain.png"));
    chipsPage().save(folder + QStringLiteral("/chips-plain.png"));
    // With the skin manager active, every page after this renders skinned. It lives until main
    // returns, and tile and drag views are rendered only skinned.
    vimbrel::skin::SkinManager manager;
    manager.setActive(true);
    sheet(rows, true).save(folder + QStringLiteral("/grid-skinned.png"));
    controlsPage().save(folder + QStringLiteral("/controls-skinned.png"));
    listPage(vsReport).save(folder + QStringLiteral("/list-skinned.png"));
    listPage(vsSmallIcon).save(folder + QStringLiteral("/list-flow-skinned.png"));
    listPage(vsTile).save(folder + QStringLiteral("/list-tile-skinned.png"));
    listPage(vsReport, true).save(folder + QStringLiteral("/list-drag-skinned.png"));
    chipsPage().save(folder + QStringLiteral("/chips-skinned.png"));
    return 0;
}
