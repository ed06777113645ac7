// Renders the standard widgets and every skin section in every state under the dark skin into PNG files,
// for looking at the skin. Usage: vimbrel_skin_gallery <output folder> [--stay]
#include "platform/skin/ShowAnimationOverlay.h"
#include "platform/skin/SkinManager.h"
#include "platform/skin/ThemePainting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace vimbrel::skin;

namespace {

// Every section in every state, every glyph, with the section's text colours.
class SectionSheet : public QWidget {
public:
    // Room for one 30-pixel row per section plus two more rows for the state header and the glyph
    // row; the width fits a 130-pixel name column and five 125-pixel state columns (130 + 5 * 125
    // = 755).
    explicit SectionSheet(const SkinManager &manager)
        : m_manager(manager)
    {
        setMinimumSize(760, 40 + 30 * (manager.skin().sectionCount() + 2));
    }

protected:
    // Rows start at y 32 below the header, 30 pixels apart; column s holds a 116x24 cell at x 130
    // + s * 125, and s is passed straight to the manager as the state, so it runs 0..4 in the
    // order of the states array.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const char *const states[] = { "normal", "hot", "pressed", "hot+pressed", "disabled" };
        p.setPen(palette().color(QPalette::WindowText));
        for (int s = 0; s < 5; ++s) {
            p.drawText(QRect(130 + s * 125, 6, 120, 20), Qt::AlignCenter, QString::fromLatin1(states[s]));
        }
        const Skin &skin = m_manager.skin();
        for (int i = 0; i < skin.sectionCount(); ++i) {
            const int y = 32 + i * 30;
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(8, y, 120, 24), Qt::AlignVCenter, skin.section(i).name);
            for (int s = 0; s < 5; ++s) {
                QRect cell(130 + s * 125, y, 116, 24);
                // DIVIDER sections are painted as a 2-pixel line through the cell's middle; the
                // text is then skipped because the cell is no taller than 4.
                if (skin.section(i).name.startsWith(QLatin1String("DIVIDER"))) {
                    cell = QRect(cell.left(), cell.center().y() - 1, cell.width(), 2);
                }
                m_manager.paintSection(p, i, cell, s);
                // Each section's text colour for that state is drawn over its cell to show the
                // contrast.
                p.setPen(skin.textColor(i, s));
                if (cell.height() > 4) {
                    p.drawText(cell, Qt::AlignCenter, QStringLiteral("Text"));
                }
            }
        }
        // The glyph row sits 6 pixels below the last section row; with 10 sections that is y 32 +
        // 300 + 6 = 338.
        const int gy = 32 + skin.sectionCount() * 30 + 6;
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(8, gy, 120, 24), Qt::AlignVCenter, QStringLiteral("GLOBALINFO"));
        const char *const glyphs[] = { "BOXCHECKED", "BOXUNCHECKED", "BOXGRAYED", "RADIOCHECKED", "RADIOUNCHECKED" };
        for (int s = 0; s < 5; ++s) {
            // Five 16-pixel glyphs at a 20-pixel pitch per state column, then the close glyph at
            // offset 100, which fills the 116-pixel column exactly.
            for (int g = 0; g < 5; ++g) {
                m_manager.drawGlyph(p, m_manager.glyphIndex(QString::fromLatin1(glyphs[g])),
                    QRect(130 + s * 125 + g * 20, gy + 5, 16, 16), s);
            }
            m_manager.drawCloseGlyph(p, QRect(130 + s * 125 + 100, gy + 5, 16, 16), s);
        }
    }

private:
    // Held by reference, so the manager must outlive the sheet, as the one in main does.
    const SkinManager &m_manager;
};

// The sections combined the way the custom controls combine them: a property grid, a grouped list and tag chips.
class CompositeSheet : public QWidget {
public:
    // Draws several sections together in one picture: a property grid, a grouped list, tag chips
    // and two track bars.
    explicit CompositeSheet(const SkinManager &manager)
        : m_manager(manager)
    {
        setMinimumSize(760, 300);
    }

protected:
    // Fixed places in a 760x300 area: the property grid on the left, the list, chips and two track
    // bars (thumb normal, then hot) stacked on the right.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        propertyGrid(p, QRect(10, 10, 300, 280));
        groupedList(p, QRect(330, 10, 420, 180));
        chips(p, QRect(330, 210, 420, 40));
        trackBar(p, QRect(330, 256, 190, 34), 0);
        trackBar(p, QRect(540, 256, 190, 34), 1);
    }

private:
    // Insets the text 6 pixels on the left and 4 on the right of the given rectangle before
    // drawing it.
    void text(QPainter &p, const QRect &r, const QString &value, const QColor &colour, int flags = Qt::AlignVCenter)
    {
        p.setPen(colour);
        p.drawText(r.adjusted(6, 0, -4, 0), flags, value);
    }

    // Rows are 23 pixels high; group rows draw a full-width PANEL band with bold text, data rows a
    // SPEEDBUTTON name cell (10 pixels in, 82 wide) and an ALPHAEDIT value cell from x + 92 to the
    // right edge.
    void propertyGrid(QPainter &p, const QRect &area)
    {
        p.fillRect(area, QColor(0x53, 0x53, 0x53));
        struct Row {
            const char *name;
            const char *value;
            bool group;
        };
        const Row rows[] = { { "Camera", "", true }, { "Manufacturer", "Nikon", false }, { "Model", "D750", false },
            { "Orientation", "Top - Left", false }, { "Image", "", true }, { "Exposure Time", "1/250", false },
            { "F-number", "f/5.6", false }, { "ISO Speed", "400", false }, { "Flash", "Flash did not fire", false },
            { "Date/Time", "2025-06-14 18:22", false } };
        int y = area.top();
        int row = 0;
        for (const Row &r : rows) {
            const int h = 23;
            if (r.group) {
                const QRect band(area.left(), y, area.width(), h);
                m_manager.paintSection(p, u"PANEL", band, 0);
                QFont bold = p.font();
                bold.setBold(true);
                p.save();
                p.setFont(bold);
                text(p, band.adjusted(12, 0, 0, 0), QString::fromLatin1(r.name),
                    m_manager.sectionTextColor(u"PANEL", false));
                p.restore();
            } else {
                // row counts data rows only: the third is drawn pressed (2) and the fifth hot (1),
                // and for those the name text asks sectionTextColor with true.
                const int state = row == 2 ? 2 : (row == 4 ? 1 : 0);
                const QRect name(area.left() + 10, y, 92 - 10, h);
                const QRect value(area.left() + 92, y, area.width() - 92, h);
                m_manager.paintSection(p, u"SPEEDBUTTON", name, state);
                m_manager.paintSection(p, u"ALPHAEDIT", value, state);
                text(p, name, QString::fromLatin1(r.name), m_manager.sectionTextColor(u"SPEEDBUTTON", state != 0));
                text(p, value, QString::fromLatin1(r.value), m_manager.sectionTextColor(u"ALPHAEDIT", false));
                ++row;
            }
            // Ten rows of 23 pixels take 230 of the 280-pixel area.
            y += h;
        }
    }

    // An ALPHAEDIT frame with two column headers (the second hot), a 30-pixel group row with a
    // greyed box, bold title, count and divider line, then three 22-pixel items, the first pressed
    // and the second hot.
    void groupedList(QPainter &p, const QRect &area)
    {
        m_manager.paintSection(p, u"ALPHAEDIT", area, 0);
        const QRect inside = area.adjusted(1, 1, -1, -1);
        const char *const columns[] = { "Extension", "Description" };
        for (int i = 0; i < 2; ++i) {
            const QRect head(inside.left() + i * 110, inside.top(), i == 0 ? 110 : inside.width() - 110, 22);
            m_manager.paintSection(p, u"COLHEADER", head, i == 1 ? 1 : 0);
            text(p, head, QString::fromLatin1(columns[i]), m_manager.sectionTextColor(u"COLHEADER", i == 1));
        }
        int y = inside.top() + 22;
        const QRect group(inside.left(), y, inside.width(), 30);
        m_manager.paintSection(p, u"MENUITEM", group, 0);
        m_manager.drawGlyph(p, m_manager.glyphIndex(u"BOXGRAYED"), QRect(group.left() + 6, group.top(), 16, 30), 0);
        QFont bold = p.font();
        bold.setBold(true);
        p.save();
        p.setFont(bold);
        text(p, group.adjusted(24, 0, 0, 0), QStringLiteral("JPEG"), m_manager.sectionTextColor(u"MENUITEM", false));
        p.restore();
        text(p, group, QStringLiteral("1/3"), m_manager.sectionTextColor(u"MENUITEM", false),
            Qt::AlignVCenter | Qt::AlignRight);
        // The divider starts 80 pixels in and stops 40 short of the row's right edge, 14 pixels
        // below the row's top.
        m_manager.paintSection(p, u"DIVIDERV", QRect(group.left() + 80, group.top() + 14, group.width() - 120, 2), 0);
        y += 30;
        const char *const items[][2] = { { "JPG", "JPEG Image" }, { "JPEG", "JPEG Image" }, { "JPE", "JPEG Image" } };
        for (int i = 0; i < 3; ++i) {
            const QRect item(inside.left(), y, inside.width(), 22);
            const int state = i == 0 ? 2 : (i == 1 ? 1 : 0);
            m_manager.paintSection(p, u"MENUITEM", item, state);
            m_manager.drawGlyph(p, m_manager.glyphIndex(i == 0 ? u"BOXCHECKED" : u"BOXUNCHECKED"),
                QRect(item.left() + 18, item.top(), 16, 22), 0);
            text(p, item.adjusted(38, 0, 0, 0), QString::fromLatin1(items[i][0]),
                m_manager.sectionTextColor(u"MENUITEM", state != 0));
            text(p, item.adjusted(110, 0, 0, 0), QString::fromLatin1(items[i][1]),
                m_manager.sectionTextColor(u"MENUITEM", state != 0));
            y += 22;
        }
    }

    // The editor's slider: PANEL background, EDIT track, ticks in the section's text colour, PANEL thumb.
    void trackBar(QPainter &p, const QRect &area, int thumbState)
    {
        m_manager.paintSection(p, u"PANEL", area, 0);
        // The track is inset 8 pixels on the left and ends 8 short of the right (width - 16), 6
        // pixels high around the area's vertical centre.
        const QRect track(area.left() + 4 + 4, area.center().y() - 3, area.width() - 16, 6);
        m_manager.paintSection(p, u"EDIT", track, 0);
        p.setPen(m_manager.sectionTextColor(u"PANEL", false));
        for (int i = 0; i <= 10; ++i) {
            // Eleven ticks spread over width - 1 so the last lands on the track's last pixel; a
            // 174-pixel track puts tick 10 at left + 173.
            const int x = track.left() + i * (track.width() - 1) / 10;
            p.drawLine(x, area.top() + 4, x, area.top() + 6);
        }
        // An 8-pixel-wide thumb centred at 60% of the track; thumbState picks its state.
        const QRect thumb(track.left() + track.width() * 6 / 10 - 4, area.center().y() - 8, 8, 16);
        m_manager.paintSection(p, u"PANEL", thumb, thumbState);
    }

    // Each chip is its name's width plus 12 pixels of padding and 18 for the close glyph, with
    // 6-pixel gaps; the second chip is drawn hot.
    void chips(QPainter &p, const QRect &area)
    {
        m_manager.paintSection(p, u"EDIT", area, 1);
        int x = area.left() + 6;
        const char *const people[] = { "Ann Miller", "Tom", "Grandma Rose", "Lukas" };
        for (int i = 0; i < 4; ++i) {
            const QString name = QString::fromLatin1(people[i]);
            const int w = p.fontMetrics().horizontalAdvance(name) + 12 + 18;
            const QRect chip(x, area.top() + 8, w, 20);
            m_manager.paintSection(p, u"PANEL", chip, i == 1 ? 1 : 0);
            // The text stops 16 pixels short of the chip's right edge, clear of the close glyph
            // placed 17 pixels in from it.
            text(p, chip.adjusted(0, 0, -16, 0), name, m_manager.sectionTextColor(u"PANEL", i == 1));
            m_manager.drawCloseGlyph(p, QRect(chip.right() - 17, chip.top() + 3, 14, 14), i == 1 ? 1 : 0);
            x += w + 6;
        }
    }

    const SkinManager &m_manager;
};

// Builds a page of standard widgets in telling states: default, disabled, checked, tristate,
// editable and selected. Object names starting with focus are the ones main looks up to move the
// focus ring.
QWidget *controlsPage()
{
    auto *page = new QWidget;
    auto *grid = new QHBoxLayout(page);

    auto *left = new QVBoxLayout;
    auto *buttons = new QGroupBox(QStringLiteral("Buttons"));
    auto *bl = new QHBoxLayout(buttons);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    bl->addWidget(ok);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("focusButton"));
    bl->addWidget(cancel);
    auto *off = new QPushButton(QStringLiteral("Disabled"));
    off->setEnabled(false);
    bl->addWidget(off);
    auto *tool = new QToolButton;
    tool->setText(QStringLiteral("Tool"));
    tool->setCheckable(true);
    tool->setChecked(true);
    bl->addWidget(tool);
    auto *standing = new QToolButton;
    standing->setText(QStringLiteral("..."));
    bl->addWidget(standing);
    left->addWidget(buttons);

    auto *fields = new QGroupBox(QStringLiteral("Fields"));
    auto *fl = new QFormLayout(fields);
    auto *name = new QLineEdit(QStringLiteral("IMG_2041.JPG"));
    fl->addRow(QStringLiteral("File Name:"), name);
    auto *focused = new QLineEdit;
    focused->setPlaceholderText(QStringLiteral("Name's mask"));
    focused->setObjectName(QStringLiteral("focusedEdit"));
    fl->addRow(QStringLiteral("Filter:"), focused);
    auto *combo = new QComboBox;
    combo->addItems({ QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Date") });
    fl->addRow(QStringLiteral("Sort:"), combo);
    auto *editable = new QComboBox;
    editable->setEditable(true);
    editable->addItem(QStringLiteral("16:9"));
    fl->addRow(QStringLiteral("Ratio:"), editable);
    auto *spin = new QSpinBox;
    spin->setRange(-100, 100);
    spin->setValue(25);
    fl->addRow(QStringLiteral("Saturation:"), spin);
    auto *disabledEdit = new QLineEdit(QStringLiteral("read only"));
    disabledEdit->setEnabled(false);
    fl->addRow(QStringLiteral("Disabled:"), disabledEdit);
    left->addWidget(fields);

    auto *choices = new QGroupBox(QStringLiteral("Choices"));
    auto *cl = new QVBoxLayout(choices);
    auto *auto1 = new QCheckBox(QStringLiteral("Auto save"));
    auto1->setObjectName(QStringLiteral("focusCheck"));
    auto1->setChecked(true);
    cl->addWidget(auto1);
    cl->addWidget(new QCheckBox(QStringLiteral("Use Recycle Bin")));
    auto *tri = new QCheckBox(QStringLiteral("Partly chosen"));
    tri->setTristate(true);
    tri->setCheckState(Qt::PartiallyChecked);
    cl->addWidget(tri);
    auto *r1 = new QRadioButton(QStringLiteral("Delete file(s) from album only"));
    r1->setChecked(true);
    cl->addWidget(r1);
    cl->addWidget(new QRadioButton(QStringLiteral("Delete file(s) from disk")));
    auto *r3 = new QRadioButton(QStringLiteral("Disabled choice"));
    r3->setEnabled(false);
    cl->addWidget(r3);
    left->addWidget(choices);

    auto *sliders = new QGroupBox(QStringLiteral("Sliders and progress"));
    auto *sl = new QVBoxLayout(sliders);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("focusSlider"));
    slider->setRange(0, 100);
    slider->setValue(60);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(10);
    sl->addWidget(slider);
    auto *plain = new QSlider(Qt::Horizontal);
    plain->setValue(30);
    sl->addWidget(plain);
    auto *progress = new QProgressBar;
    progress->setValue(64);
    sl->addWidget(progress);
    auto *hbar = new QScrollBar(Qt::Horizontal);
    hbar->setRange(0, 100);
    hbar->setPageStep(30);
    hbar->setValue(40);
    sl->addWidget(hbar);
    left->addWidget(sliders);
    left->addStretch();
    // Left and right columns share the width equally through stretch 1 each.
    grid->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *table = new QTableWidget(12, 4);
    table->setHorizontalHeaderLabels(
        { QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Dimensions"), QStringLiteral("Size") });
    for (int row = 0; row < 12; ++row) {
        table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("IMG_%1.JPG").arg(2040 + row)));
        table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("JPG")));
        table->setItem(row, 2, new QTableWidgetItem(QStringLiteral("4000 x 3000")));
        table->setItem(row, 3, new QTableWidgetItem(QStringLiteral("%1.2 Mb").arg(3 + row % 4)));
    }
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Alternating rows plus a selected row 2 put both row backgrounds and the selection into one
    // picture.
    table->selectRow(2);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(table, 1);
    auto *list = new QListWidget;
    for (const char *text :
        { "Holidays 2025", "Family", "Landscapes", "Portraits", "Macro", "Night", "Street", "Winter", "Archive" }) {
        list->addItem(QString::fromLatin1(text));
    }
    list->setCurrentRow(1);
    right->addWidget(list, 1);
    grid->addLayout(right, 1);
    return page;
}

// Assembles a main window with menus, a toolbar, a folder tree, a west-side tab strip, the
// controls page and section sheet in tabs, and a status bar. The window has no parent, so the
// caller owns and deletes it; the section sheet keeps a reference to manager.
QMainWindow *mainWindow(const SkinManager &manager)
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Vimbrel - Folder: [/home/ann/Photos/]"));
    auto *menu = window->menuBar();
    for (const char *title : { "File", "Edit", "View", "Database", "Configuration", "Help" }) {
        QMenu *m = menu->addMenu(QString::fromLatin1(title));
        m->addAction(QStringLiteral("Open Directory..."));
    }
    auto *toolbar = window->addToolBar(QStringLiteral("Main"));
    for (const char *text : { "Back", "Forward", "Up", "Edit", "Print", "Options" }) {
        toolbar->addAction(QString::fromLatin1(text));
    }
    // The fourth toolbar action is made checkable and checked to show a pressed tool button.
    toolbar->actions().at(3)->setCheckable(true);
    toolbar->actions().at(3)->setChecked(true);

    auto *split = new QSplitter;
    auto *tree = new QTreeWidget;
    tree->setHeaderLabel(QStringLiteral("Folders"));
    auto *home = new QTreeWidgetItem(tree, { QStringLiteral("/home/ann") });
    auto *photos = new QTreeWidgetItem(home, { QStringLiteral("Photos") });
    for (const char *name : { "2023", "2024", "2025", "Scans", "Imports" }) {
        new QTreeWidgetItem(photos, { QString::fromLatin1(name) });
    }
    new QTreeWidgetItem(home, { QStringLiteral("Documents") });
    auto *people = new QTreeWidgetItem(tree, { QStringLiteral("People") });
    for (const char *name : { "Ann", "Tom" }) {
        auto *person = new QTreeWidgetItem(people, { QString::fromLatin1(name) });
        // Only the name starting with 'A' is checked, so both check states appear in the tree.
        person->setCheckState(0, name[0] == 'A' ? Qt::Checked : Qt::Unchecked);
    }
    tree->expandAll();
    tree->setCurrentItem(photos->child(2));
    auto *left = new QTabWidget;
    left->addTab(tree, QStringLiteral("Folders"));
    left->addTab(new QWidget, QStringLiteral("Albums"));
    left->addTab(new QWidget, QStringLiteral("TimeLine"));
    // The narrow command strip that stands for a hidden panel: tabs on the west side.
    auto *strip = new QTabBar;
    // RoundedWest turns the tabs to run down the left side.
    strip->setShape(QTabBar::RoundedWest);
    for (const char *name : { "Folders", "Albums", "TimeLine", "Search" }) {
        strip->addTab(QString::fromLatin1(name));
    }
    auto *stripHolder = new QWidget;
    auto *stripLayout = new QVBoxLayout(stripHolder);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(strip);
    stripLayout->addStretch();
    split->addWidget(stripHolder);
    split->addWidget(left);

    auto *centre = new QTabWidget;
    centre->addTab(controlsPage(), QStringLiteral("Controls"));
    centre->addTab(new SectionSheet(manager), QStringLiteral("Sections"));
    auto *off = new QWidget;
    centre->addTab(off, QStringLiteral("Disabled"));
    // The third tab is switched off to show a disabled tab.
    centre->setTabEnabled(2, false);
    split->addWidget(centre);
    // Splitter widths: narrow tab strip, folder panel, wide centre.
    split->setSizes({ 30, 240, 1100 });
    window->setCentralWidget(split);

    window->statusBar()->showMessage(QStringLiteral("128 files, 3 selected (14.2 Mb)"));
    auto *zoom = new QSlider(Qt::Horizontal);
    zoom->setFixedWidth(120);
    zoom->setValue(50);
    window->statusBar()->addPermanentWidget(zoom);
    window->resize(1400, 860);
    return window;
}

} // namespace

// Writes each picture in turn as a PNG into the folder given as the first argument, or the current
// folder. Each change of focus, popup or show is followed by processEvents so layout and painting
// finish before grab(); the skin stays on for every picture except the unskinned one.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    SkinManager manager;
    // The skin is switched on before any window is built.
    manager.setActive(true);

    QMainWindow *window = mainWindow(manager);
    window->show();
    // Focus goes to the empty filter field so its focus state and placeholder show in
    // skin-main.png; a missing field just skips this step.
    if (auto *edit = window->findChild<QLineEdit *>(QStringLiteral("focusedEdit"))) {
        window->activateWindow();
        edit->setFocus();
    }
    QApplication::processEvents();
    window->grab().save(folder + QStringLiteral("/skin-main.png"));

    // Focus rings: each focusable kind in turn, cut out of the window picture.
    {
        // One 560-by-60 band per focus target, three targets in all.
        QImage rings(560, 3 * 60, QImage::Format_RGB32);
        rings.fill(Qt::black);
        QPainter p(&rings);
        int y = 0;
        for (const char *name : { "focusButton", "focusCheck", "focusSlider" }) {
            auto *target = window->findChild<QWidget *>(QString::fromLatin1(name));
            target->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // The target's rectangle in window coordinates, widened 20 pixels on each side and 12
            // above and below to keep the focus ring in the cut.
            const QRect around = QRect(target->mapTo(window, QPoint(0, 0)), target->size()).adjusted(-20, -12, 20, 12);
            // Scaled to the rectangle's logical size, so a grab taken at a higher device pixel
            // ratio is drawn at one pixel per logical pixel.
            p.drawPixmap(0, y, window->grab(around).scaled(around.size()));
            y += 60;
        }
        rings.save(folder + QStringLiteral("/skin-focus.png"));
    }

    // These sheets are grabbed without being shown; each is first resized to its minimum size so
    // the picture covers exactly the area its paintEvent uses.
    SectionSheet sheet(manager);
    sheet.resize(sheet.minimumSize());
    sheet.grab().save(folder + QStringLiteral("/skin-sections.png"));
    CompositeSheet composite(manager);
    composite.resize(composite.minimumSize());
    composite.grab().save(folder + QStringLiteral("/skin-composites.png"));

    // Takes the first combo box found; value(0) gives null when there is none, which skips the
    // combo picture.
    if (auto *combo = window->findChildren<QComboBox *>().value(0)) {
        combo->showPopup();
        QApplication::processEvents();
        // The popup list lives in its own top-level window around the combo's view, so that window
        // is what gets grabbed.
        if (QWidget *popup = combo->view()->window()) {
            popup->grab().save(folder + QStringLiteral("/skin-combo.png"));
        }
        combo->hidePopup();
    }

    QMenu menu;
    menu.addAction(QStringLiteral("Edit Image..."));
    menu.addAction(QStringLiteral("Fullscreen View..."));
    menu.addSeparator();
    QAction *checked = menu.addAction(QStringLiteral("Show captions"));
    checked->setCheckable(true);
    checked->setChecked(true);
    menu.addAction(QStringLiteral("Set Wallpaper"))->setEnabled(false);
    QMenu *sub = menu.addMenu(QStringLiteral("Set Rating"));
    sub->addAction(QStringLiteral("One Star"));
    menu.addAction(QStringLiteral("Delete File(s)"));
    // The second action is made active so the picture shows a highlighted item beside a separator,
    // a checked entry, a disabled entry and a submenu.
    menu.setActiveAction(menu.actions().at(1));
    // Shown at the screen origin, grabbed after the events are processed, then hidden.
    menu.popup(QPoint(0, 0));
    QApplication::processEvents();
    menu.grab().save(folder + QStringLiteral("/skin-menu.png"));
    menu.hide();

    QMessageBox box(QMessageBox::Question, QStringLiteral("Vimbrel"),
        QStringLiteral("Image was modified! Do you want save changes?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.show();
    QApplication::processEvents();
    box.grab().save(folder + QStringLiteral("/skin-message.png"));
    box.hide();

    // Four 64-pixel standard message icons at a 72-pixel pitch, each 4 pixels in from its cell's
    // corner.
    QImage icons(4 * 72, 72, QImage::Format_RGB32);
    icons.fill(QApplication::palette().color(QPalette::Window));
    {
        QPainter p(&icons);
        const QStyle::StandardPixmap kinds[] = { QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion,
            QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical };
        for (int i = 0; i < 4; ++i) {
            p.drawPixmap(i * 72 + 4, 4, QApplication::style()->standardIcon(kinds[i]).pixmap(64, 64));
        }
    }
    icons.save(folder + QStringLiteral("/skin-icons.png"));

    // The Aero show animation halfway through, on a small dialog.
    manager.setShowAnimation(ShowAnimation::Aero);
    // The overlay is looked for among the dialog's children after show(); if none is there, no
    // aero picture is written.
    QMessageBox shown(QMessageBox::Information, QStringLiteral("Vimbrel"), QStringLiteral("Please select an eye."));
    shown.show();
    if (auto *overlay = shown.findChild<ShowAnimationOverlay *>()) {
        // Paused first so setCurrentTime holds the frame at a third of kAeroMs while the picture
        // is taken; the second setCurrentTime jumps to the end.
        overlay->animation()->pause();
        overlay->animation()->setCurrentTime(ShowAnimationOverlay::kAeroMs / 3);
        QApplication::processEvents();
        shown.grab().save(folder + QStringLiteral("/skin-aero.png"));
        overlay->animation()->setCurrentTime(ShowAnimationOverlay::kAeroMs);
    }
    shown.hide();
    // The show animation is switched off again before the remaining pictures are drawn.
    manager.setShowAnimation(ShowAnimation::None);

    // What the custom controls draw without a skin: the platform style's pieces under the same names.
    if (!QCoreApplication::arguments().contains(QStringLiteral("--stay"))) {
        // With the skin off, paintThemeElement and drawThemeGlyph draw with the platform style;
        // the skin is switched on again afterwards.
        manager.setActive(false);
        // Five 70-pixel columns: each element in normal state at y 10, pressed at y 40, and one
        // glyph at y 70.
        QImage plain(5 * 70 + 10, 3 * 30 + 10, QImage::Format_RGB32);
        plain.fill(QApplication::palette().color(QPalette::Window));
        QPainter p(&plain);
        const char *const elements[] = { "BUTTON", "EDIT", "GAUGE", "PROGRESSH", "MENUITEM" };
        const char *const glyphs[] = { "BOXCHECKED", "BOXUNCHECKED", "BOXGRAYED", "RADIOCHECKED", "RADIOUNCHECKED" };
        for (int i = 0; i < 5; ++i) {
            paintThemeElement(p, QString::fromLatin1(elements[i]), QRect(10 + i * 70, 10, 60, 22), StateNormal);
            paintThemeElement(p, QString::fromLatin1(elements[i]), QRect(10 + i * 70, 40, 60, 22), StatePressed);
            drawThemeGlyph(p, QString::fromLatin1(glyphs[i]), QRect(10 + i * 70, 70, 16, 16), StateNormal);
        }
        drawThemeGlyph(p, u"TRACKBAR", QRect(10 + 4 * 70 + 30, 68, 12, 20), StateNormal);
        // The painter is ended before the image is saved.
        p.end();
        plain.save(folder + QStringLiteral("/skin-unskinned.png"));
        manager.setActive(true);
    }

    // "--stay" keeps the window up for a screen capture under an X server.
    if (QCoreApplication::arguments().contains(QStringLiteral("--stay"))) {
        window->move(0, 0);
        // Runs the event loop until the application quits, with the window kept alive.
        return app.exec();
    }
    // Without --stay the window is deleted here; it has no parent, so nothing else frees it.
    delete window;
    return 0;
}
