#include "core/UiHelpers.h"
#include "core/ExtPopupMenu.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A fixed-pitch font: every character has the same advance, so widths are counts of characters.
QFont fixedFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(12);
    font.setKerning(false);
    return font;
}

} // namespace

TEST(ShortenPathToWidth, KeepsHeadAndFileNameAndAsMuchOfTheEndAsFits)
{
    const QFontMetrics metrics(fixedFont());
    ASSERT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")))
        << "the font is not fixed-pitch";
    // Widths in characters; each case lies between two cut points, so rounding of advances cannot matter.
    const double cw = QFontMetricsF(fixedFont()).horizontalAdvance(QLatin1Char('x'));
    const auto chars = [cw](int n) { return static_cast<int>(n * cw); };

    const QString path = QStringLiteral("/home/ann/Photos/2020/Summer/beach.jpg");
    // Head "/home/.../" (10), rest "ann/Photos/2020/Summer/" (23), file "beach.jpg" (9): 42 in all.
    const struct {
        int width;
        const char16_t *expected;
    } cases[] = {
        { metrics.horizontalAdvance(path), u"/home/ann/Photos/2020/Summer/beach.jpg" }, // fits
        { chars(37), u"/home/.../2020/Summer/beach.jpg" }, // 38 after "ann/", 31 after "Photos/"
        { chars(33), u"/home/.../2020/Summer/beach.jpg" },
        { chars(28), u"/home/.../Summer/beach.jpg" }, // 26 after "2020/"
        { chars(22), u"/home/.../beach.jpg" }, // 19 after "Summer/"
        { chars(3), u"/home/.../beach.jpg" }, // nothing fits: head and file name
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShortenPathToWidth(path, metrics, c.width), QString::fromUtf16(c.expected)) << c.width;
    }
    // A short first folder: the head runs to the first separator from the fourth character on.
    EXPECT_EQ(ShortenPathToWidth(QStringLiteral("/a/bc/d/e/f/file.png"), metrics, chars(12)), u"/a/bc/.../file.png");
    EXPECT_EQ(ShortenPathToWidth(QStringLiteral("a-long-bare-file-name.jpg"), metrics, chars(5)),
        u"a-long-bare-file-name.jpg");
}

TEST(ExtPopupMenu, ReportsEveryCloseOnceWhetherChosenOrDismissed)
{
    TExtPopupMenu menu;
    QAction *action = menu.addAction(QStringLiteral("Open"));
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
    int hidden = 0;
    QObject *sender = nullptr;
    menu.OnHide = [&](QObject *s) {
        ++hidden;
        sender = s;
    };

    // Choose the command from inside the menu's own loop.
    QTimer::singleShot(0, &menu, [&menu, action] {
        menu.setActiveAction(action);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    menu.Popup(10, 10);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(sender, &menu);

    // Dismiss it.
    QTimer::singleShot(0, &menu, [&menu] { QTest::keyClick(&menu, Qt::Key_Escape); });
    menu.Popup(10, 10);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(hidden, 2);
}

TEST(SysIconIndex, SharesOneIndexPerFileType)
{
    const QString folder = vimbrel::test::makeTempFolder();
    for (const char *name : { "a.jpg", "b.JPG", "c.png" }) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const int jpg = GetSysIconIndex(folder + QStringLiteral("/a.jpg"));
    EXPECT_EQ(GetSysIconIndex(folder + QStringLiteral("/b.JPG")), jpg);
    EXPECT_NE(GetSysIconIndex(folder + QStringLiteral("/c.png")), jpg);
    EXPECT_NE(GetSysIconIndex(folder), jpg);
    EXPECT_EQ(SystemImageList().size(), 3);
}
