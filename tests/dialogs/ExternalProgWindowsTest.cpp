/*
 * Tests the window that lists external editors, together with its edit window. EditAnswerer
 * watches the edit window for its Show event. It lets a test read or change the fields, then
 * queues a click on OK or Cancel, so every call that opens the edit window finishes without a
 * user. The tests add editors from a desktop entry and from an executable file, edit a row with
 * Cancel and then with OK, delete selected rows, clear the list, and press Help and F1. Each test
 * builds its own list window and temporary folder.
 */
#include "dialogs/EditExternal.h"
#include "dialogs/ExternalProg.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A failed open is recorded as a test failure, but the path is still returned so the test can go
// on to report what follows.
QString writeFile(const QString &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Answers the edit window each time it is shown: act sees it, then OK or Cancel closes it.
class EditAnswerer : public QObject {
public:
    EditAnswerer(TfrmEditExternal &edit, bool accept, std::function<void(TfrmEditExternal &)> act = {})
        : m_edit(edit)
        , m_accept(accept)
        , m_act(std::move(act))
    {
        // The filter sits on the edit window itself. When an EditAnswerer is destroyed, Qt drops
        // its filter, which is why the tests below keep each answerer in its own scope so only one
        // of them answers at a time.
        edit.installEventFilter(this);
    }
    // Counts the Show events, so a test can tell whether the edit window opened at all and how
    // often.
    int shown = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The callback runs first, so it sees the fields as the list filled them and its changes
        // are in place before the button is pressed.
        if (event->type() == QEvent::Show) {
            ++shown;
            if (m_act) {
                m_act(m_edit);
            }
            QPushButton *button = m_accept ? m_edit.btnOk : m_edit.btnCancel;
            // The click is queued, so it runs from the event loop after the show has been handled
            // rather than inside this filter.
            QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        }
        // Returning false lets the Show event still reach the window.
        return false;
    }

private:
    TfrmEditExternal &m_edit;
    bool m_accept;
    std::function<void(TfrmEditExternal &)> m_act;
};

// The entry's Exec line carries a program, an option and a field code. The test expects the
// location to be the program found through the path, ending in /env, and the parameters to be just
// :FullName:.
TEST(ExternalProgWindows, ADesktopEntryGivesItsNameIconAndTheProgramOfExec)
{
    const QString folder = vimbrel::test::makeTempFolder();
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::red);
    const QString iconFile = folder + QStringLiteral("/icon.png");
    ASSERT_TRUE(icon.save(iconFile));
    const QString entry = writeFile(folder, QStringLiteral("painter.desktop"),
        "[Desktop Entry]\nType=Application\nName=Painter Pro\nIcon=" + iconFile.toUtf8()
            + "\nExec=env --new-window %U\n");

    TfrmExternalProg list;
    // Accepts the edit window, so the editor taken from the entry is kept.
    EditAnswerer answer(*list.EditWindow(), true);
    list.AddProgramFile(entry);
    ASSERT_EQ(answer.shown, 1);
    const QList<TfrmExternalProg::Editor> editors = list.Editors();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors[0].name, QStringLiteral("Painter Pro"));
    EXPECT_TRUE(editors[0].location.endsWith(QStringLiteral("/env"))) << editors[0].location.toStdString();
    EXPECT_EQ(editors[0].parameters, QStringLiteral(":FullName:"));
    EXPECT_FALSE(editors[0].icon.isNull());
}

// A missing file must not open the edit window (shown stays 0), and it adds no editor. A file with
// a space in its name keeps that name as is.
TEST(ExternalProgWindows, AnExecutableIsNamedAfterItsFileAndAMissingOneOpensNothing)
{
    const QString folder = vimbrel::test::makeTempFolder();
    const QString program = writeFile(folder, QStringLiteral("my editor"), "#!/bin/sh\n");
    // Only the owner's bits are set, with execute among them, so the file counts as a program for
    // the user running the test.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TfrmExternalProg list;
    EditAnswerer answer(*list.EditWindow(), true);
    list.AddProgramFile(folder + QStringLiteral("/missing"));
    EXPECT_EQ(answer.shown, 0);
    list.AddProgramFile(program);
    ASSERT_EQ(list.Editors().size(), 1);
    EXPECT_EQ(list.Editors()[0].name, QStringLiteral("my editor"));
    EXPECT_EQ(list.Editors()[0].location, program);
}

TEST(ExternalProgWindows, EditWritesBackOnOkOnlyAndDeleteAndClearRemoveLines)
{
    TfrmExternalProg list;
    list.SetEditors({ { QStringLiteral("A"), QStringLiteral("/bin/a"), QStringLiteral(":FullName:"), {} },
        { QStringLiteral("B"), QStringLiteral("/bin/b"), QStringLiteral("-x :FullName:"), {} },
        { QStringLiteral("C"), QStringLiteral("/bin/c"), QString(), {} } });
    // Row 1 is "B", so both edits below act on the middle editor.
    list.lvEditors->setCurrentItem(list.lvEditors->topLevelItem(1));
    {
        EditAnswerer cancel(
            *list.EditWindow(), false, [](TfrmEditExternal &edit) { edit.edName->setText(QStringLiteral("Dropped")); });
        list.btnEdit->click();
        EXPECT_EQ(cancel.shown, 1);
    }
    EXPECT_EQ(list.Editors()[1].name, QStringLiteral("B"));
    {
        EditAnswerer ok(*list.EditWindow(), true, [](TfrmEditExternal &edit) {
            // The edit window opens filled with the selected row's values.
            EXPECT_EQ(edit.edParameters->text(), QStringLiteral("-x :FullName:"));
            edit.edName->setText(QStringLiteral("B2"));
            edit.edParameters->setText(QStringLiteral("\":FullName:\""));
        });
        list.btnEdit->click();
    }
    EXPECT_EQ(list.Editors()[1].name, QStringLiteral("B2"));
    EXPECT_EQ(list.Editors()[1].parameters, QStringLiteral("\":FullName:\""));
    // Only the fields changed in the window change; the location stays as it was.
    EXPECT_EQ(list.Editors()[1].location, QStringLiteral("/bin/b"));

    // Two rows that are not next to each other are selected, so delete must handle more than one
    // row and leave only the middle one.
    list.lvEditors->clearSelection();
    list.lvEditors->topLevelItem(0)->setSelected(true);
    list.lvEditors->topLevelItem(2)->setSelected(true);
    list.btnDelete->click();
    ASSERT_EQ(list.Editors().size(), 1);
    EXPECT_EQ(list.Editors()[0].name, QStringLiteral("B2"));
    list.btnClear->click();
    EXPECT_TRUE(list.Editors().isEmpty());
}

TEST(ExternalProgWindows, HelpButtonAndF1AskForTheEditorsPage)
{
    TfrmExternalProg list;
    QSignalSpy help(&list, &TfrmExternalProg::HelpRequested);
    list.btnHelp->click();
    // F1 is sent to the list inside the window and is handled on key release. It must give the
    // same signal as the button, making two in all; only the first signal's page is checked.
    QTest::keyRelease(list.lvEditors, Qt::Key_F1);
    ASSERT_EQ(help.size(), 2);
    EXPECT_EQ(help[0][0].toString(), QStringLiteral("Configuring_image_editors"));
}

} // namespace
