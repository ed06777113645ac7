/*
 * Checks that MimeAppsList edits and reads the [Default Applications] group of a mimeapps.list
 * text while keeping every other byte. The helper loads bytes, sets or clears one default, and
 * returns the result. Other tests cover reading only that group, saving through a symbolic link,
 * and loading a missing file.
 */
#include "platform/shell/MimeAppsList.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using vimbrel::shell::MimeAppsList;

namespace {

// An empty value removes the line instead of writing an empty one, as the "remove" case shows.
QByteArray edited(const QByteArray &before, const char *mimeType, const char *value)
{
    MimeAppsList list;
    list.setBytes(before);
    list.setDefaultApplication(QString::fromLatin1(mimeType), QString::fromLatin1(value));
    return list.bytes();
}

} // namespace

TEST(MimeAppsList, ChangesOnlyTheLineOfTheMimeType)
{
    struct Case {
        const char *name;
        QByteArray before;
        const char *mimeType;
        const char *value;
        QByteArray after;
    };
    // This foreign group must survive every edit unchanged.
    const QByteArray foreign = "# mine\n[Added Associations]\nimage/jpeg=gimp.desktop;\n\n";
    // In "replace", the indentation and the text up to '=' are kept and only the value is
    // replaced. Keys match without regard to case and keep their spelling. A new line goes after
    // the group's last entry, before any blank line or comment. A missing group is appended, after
    // a newline and blank line when the file does not end with a line break. Removing an absent
    // key changes nothing, CRLF endings are kept, and only the first of repeated groups is edited.
    const Case cases[] = {
        { "replace",
            foreign + "[Default Applications]\nimage/png=eog.desktop;\n  image/jpeg = eog.desktop;gimp.desktop;\n",
            "image/jpeg", "vimbrel.desktop;",
            foreign + "[Default Applications]\nimage/png=eog.desktop;\n  image/jpeg =vimbrel.desktop;\n" },
        { "key case", "[Default Applications]\nImage/JPEG=eog.desktop;\n", "image/jpeg", "vimbrel.desktop;",
            "[Default Applications]\nImage/JPEG=vimbrel.desktop;\n" },
        { "add after the group's last entry",
            "[Default Applications]\nimage/png=eog.desktop;\n\n# later\n[Removed Associations]\nimage/gif=x.desktop;\n",
            "image/gif", "vimbrel.desktop;",
            "[Default Applications]\nimage/png=eog.desktop;\nimage/gif=vimbrel.desktop;\n\n# later\n"
            "[Removed Associations]\nimage/gif=x.desktop;\n" },
        { "add the group", foreign, "image/gif", "vimbrel.desktop;",
            foreign + "[Default Applications]\nimage/gif=vimbrel.desktop;\n" },
        { "add the group after a last line without line break", "[Added Associations]\nimage/gif=a.desktop;",
            "image/gif", "vimbrel.desktop;",
            "[Added Associations]\nimage/gif=a.desktop;\n\n[Default Applications]\nimage/gif=vimbrel.desktop;\n" },
        { "empty file", "", "image/gif", "vimbrel.desktop;", "[Default Applications]\nimage/gif=vimbrel.desktop;\n" },
        { "remove", "[Default Applications]\r\nimage/png=a.desktop;\r\nimage/gif=vimbrel.desktop;\r\nx/y=b;\r\n",
            "image/gif", "", "[Default Applications]\r\nimage/png=a.desktop;\r\nx/y=b;\r\n" },
        { "remove what is not there", foreign, "image/gif", "", foreign },
        { "carriage return kept", "[Default Applications]\r\nimage/gif=a.desktop;\r\n", "image/gif", "b.desktop;",
            "[Default Applications]\r\nimage/gif=b.desktop;\r\n" },
        { "first group of a repeated one", "[Default Applications]\na/b=x;\n[Default Applications]\nimage/gif=y;\n",
            "image/gif", "z;", "[Default Applications]\na/b=x;\nimage/gif=z;\n[Default Applications]\nimage/gif=y;\n" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(edited(c.before, c.mimeType, c.value), c.after) << c.name;
    }
}

TEST(MimeAppsList, ReadsTheDefaultOfTheDefaultGroupOnly)
{
    MimeAppsList list;
    // Only the default group counts. The commented png line and the png line in [Other] are
    // ignored.
    list.setBytes("[Added Associations]\nimage/gif=a.desktop;\n[Default Applications]\n#image/png=c.desktop;\n"
                  "image/jpeg = eog.desktop;gimp.desktop; \n[Other]\nimage/png=d.desktop;\n");
    // Spaces around the value are trimmed. The first default is the text before the first ';',
    // found with a case-insensitive key.
    EXPECT_EQ(list.defaultApplication(u"image/jpeg"), QStringLiteral("eog.desktop;gimp.desktop;"));
    EXPECT_EQ(list.firstDefaultApplication(u"IMAGE/JPEG"), QStringLiteral("eog.desktop"));
    EXPECT_EQ(list.defaultApplication(u"image/gif"), QString());
    EXPECT_EQ(list.defaultApplication(u"image/png"), QString());
}

TEST(MimeAppsList, SavesThroughALinkIntoItsTarget)
{
    const QString folder = vimbrel::test::makeTempFolder();
    const QString target = folder + QStringLiteral("/dotfiles-mimeapps.list");
    const QString link = folder + QStringLiteral("/mimeapps.list");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Default Applications]\nimage/png=eog.desktop;\n");
    }
    ASSERT_TRUE(QFile::link(target, link));

    MimeAppsList list(link);
    ASSERT_TRUE(list.load());
    list.setDefaultApplication(u"image/png", QStringLiteral("vimbrel.desktop;"));
    ASSERT_TRUE(list.save());

    // The save writes into the link's target and leaves the link in place.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Default Applications]\nimage/png=vimbrel.desktop;\n"));

    // A missing file, even in a missing folder, loads successfully as empty.
    MimeAppsList missing(folder + QStringLiteral("/sub/mimeapps.list"));
    EXPECT_TRUE(missing.load());
    EXPECT_TRUE(missing.bytes().isEmpty());
}
