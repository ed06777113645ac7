/*
 * Exercises IniFile, an INI reader and writer, on text set in memory and on files in a temporary
 * folder. The tests fix the lookup rules: names match without case, and the first section or key
 * of a name wins. They also check that values stay verbatim through load and save, and that edits
 * keep order and comments. Integer and boolean parsing, byte decoding and a save that fails
 * without leaving a partial file are covered too.
 */
#include "platform/registry/IniFile.h"
#include "support/SizeLimitedChild.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

using vimbrel::registry::IniFile;

namespace {

QByteArray readBytes(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(IniFile, MatchesNamesWithoutCaseAndFirstMatchWins)
{
    IniFile ini;
    ini.setText(u"[Captions]\n"
                "1=First\n"
                "KEY=upper\n"
                "key=lower\n"
                "[captions]\n"
                "2=second section\n"
                "[Hints]\n"
                "  7  =padded key\n"
                "8=\n");
    EXPECT_EQ(ini.readString(u"CAPTIONS", u"1"), u"First");
    EXPECT_EQ(ini.readString(u"captions", u"Key"), u"upper");
    // A second section of the same name is shadowed by the first, as is a second key.
    EXPECT_EQ(ini.readString(u"Captions", u"2", QStringLiteral("default")), u"default");
    // Spaces around a key are trimmed, so "  7  " is found as 7. An empty value still exists and
    // reads as empty, not as the default.
    EXPECT_EQ(ini.readString(u"hints", u"7"), u"padded key");
    EXPECT_TRUE(ini.valueExists(u"Hints", u"8"));
    EXPECT_EQ(ini.readString(u"Hints", u"8", QStringLiteral("default")), QString());
    EXPECT_EQ(ini.readString(u"Missing", u"1", QStringLiteral("default")), u"default");
    // Each name is listed once, in the spelling of its first occurrence. The later key=lower is
    // not listed beside KEY.
    EXPECT_EQ(ini.sections(), (QStringList { QStringLiteral("Captions"), QStringLiteral("Hints") }));
    EXPECT_EQ(ini.keys(u"captions"), (QStringList { QStringLiteral("1"), QStringLiteral("KEY") }));
}

TEST(IniFile, RawValuesRoundTripByteForByte)
{
    const QByteArray original = "; translator's note\r\n"
                                "[Options]\r\n"
                                "LangDesc=Fran\xC3\xA7"
                                "ais\r\n"
                                "\r\n"
                                "[Strings]\r\n"
                                "1=a, b, c;d\r\n"
                                "2=C:\\Photos\\new\\table\\x\r\n"
                                "3=  leading blanks and = sign \"quoted\" \r\n"
                                "4=%s of %d\r\n";
    const QString folder = vimbrel::test::makeTempFolder();
    const QString path = folder + QStringLiteral("/lang.lng");
    writeBytes(path, original);

    // No escapes, quotes or inline comments are interpreted. Backslash sequences, ';' and blanks
    // after '=' come back unchanged, and the file is read as UTF-8.
    IniFile ini(path);
    EXPECT_EQ(ini.readString(u"strings", u"1"), u"a, b, c;d");
    EXPECT_EQ(ini.readString(u"strings", u"2"), u"C:\\Photos\\new\\table\\x");
    EXPECT_EQ(ini.readString(u"strings", u"3"), u"  leading blanks and = sign \"quoted\" ");
    EXPECT_EQ(ini.readString(u"options", u"langdesc"),
        QString::fromUtf8("Fran\xC3\xA7"
                          "ais"));

    // Saved again, the file differs only in its line ends.
    ASSERT_TRUE(ini.save());
    QByteArray expected = original;
    expected.replace("\r\n", "\n");
    EXPECT_EQ(readBytes(path), expected);

    // Values written by the program come back exactly as well.
    IniFile written;
    written.setFileName(path);
    // If parsed, this text would look like escapes, a section header and a comment; it must still
    // read back unchanged.
    const QString tricky = QStringLiteral("x=1;y=2, \\n\\t \\\\ [not a section] ; not a comment");
    written.writeString(u"Frame", u"Name", tricky);
    ASSERT_TRUE(written.save());
    EXPECT_EQ(IniFile(path).readString(u"frame", u"name"), tricky);
}

TEST(IniFile, WritingKeepsOrderAndComments)
{
    IniFile ini;
    ini.setText(u"[B]\n; keep me\nz=1\na=2\n\n[A]\nk=v\n");
    // The key matches without case and is rewritten in place, keeping the stored spelling a. New
    // keys go after the last key of their section, before the blank line, and a new section goes
    // at the end.
    ini.writeString(u"b", u"A", QStringLiteral("changed"));
    ini.writeString(u"B", u"new", QStringLiteral("appended"));
    ini.writeInteger(u"C", u"n", -5);
    ini.writeBool(u"C", u"flag", true);
    // The line break becomes a space so the value stays on one line.
    ini.writeString(u"A", u"multi", QStringLiteral("line\none"));
    EXPECT_EQ(
        ini.text(), u"[B]\n; keep me\nz=1\na=changed\nnew=appended\n\n[A]\nk=v\nmulti=line one\n[C]\nn=-5\nflag=1\n");

    ini.deleteKey(u"b", u"Z");
    // Erasing [A] removes its header and keys, but not the blank line that ended [B].
    ini.eraseSection(u"a");
    EXPECT_EQ(ini.text(), u"[B]\n; keep me\na=changed\nnew=appended\n\n[C]\nn=-5\nflag=1\n");
}

TEST(IniFile, ReadsIntegersLikeTheOldLibrary)
{
    IniFile ini;
    // $1F and 0x10 are read as hex, 31 and 16, and surrounding spaces are ignored. Text or an
    // empty value gives the default 99.
    ini.setText(u"[S]\na=12\nb=$1F\nc=0x10\nd=abc\ne= 7 \nf=-3\ng=\n");
    const struct {
        const char16_t *key;
        int expected;
    } cases[] = { { u"a", 12 }, { u"b", 31 }, { u"c", 16 }, { u"d", 99 }, { u"e", 7 }, { u"f", -3 }, { u"g", 99 },
        { u"missing", 99 } };
    for (const auto &c : cases) {
        EXPECT_EQ(ini.readInteger(u"S", c.key, 99), c.expected) << QString::fromUtf16(c.key).toStdString();
    }
    // -3 is non-zero, so it reads as true; a missing key gives false.
    EXPECT_TRUE(ini.readBool(u"S", u"f"));
    EXPECT_FALSE(ini.readBool(u"S", u"missing"));
}

TEST(IniFile, DecodesWithAGivenDecoderAndSkipsTheByteOrderMark)
{
    IniFile ini;
    QStringDecoder cp1251("windows-1251");
    ASSERT_TRUE(cp1251.isValid());
    ini.setBytes(QByteArray("[Captions]\n1=\xCF\xF0\xE8\xE2\xE5\xF2\n"), cp1251);
    EXPECT_EQ(ini.readString(u"Captions", u"1"), QString::fromUtf8("Привет"));

    // Without a decoder, a leading UTF-8 byte order mark is skipped, so the first line is still a
    // section header.
    ini.setBytes(QByteArray("\xEF\xBB\xBF[Captions]\n1=ok\n"));
    EXPECT_EQ(ini.readString(u"captions", u"1"), u"ok");
}

TEST(IniFile, FailedSaveLeavesNothingAndReportsIt)
{
    const QString folder = vimbrel::test::makeTempFolder();
    // A missing file loads as empty instead of failing.
    IniFile missing(folder + QStringLiteral("/absent.ini"));
    EXPECT_FALSE(missing.sectionExists(u"x"));

    IniFile ini;
    ini.setFileName(folder + QStringLiteral("/no/such/folder/file.ini"));
    ini.writeString(u"S", u"k", QStringLiteral("v"));
    EXPECT_FALSE(ini.save());
    // No file appears where the save failed.
    EXPECT_FALSE(QFile::exists(ini.fileName()));
}

TEST(IniFile, SaveCutShortFailsAndLeavesTheOldFileWhole)
{
    const QString path = vimbrel::test::makeTempFolder() + QStringLiteral("/options.ini");
    IniFile ini;
    ini.setFileName(path);
    ini.writeString(u"Options", u"Kept", QStringLiteral("old options"));
    ASSERT_TRUE(ini.save());
    const QByteArray before = readBytes(path);

    ini.writeString(u"Options", u"Large", QString(100000, QLatin1Char('x')));
    // The limit is 4096 bytes above the old file, far below the 100000-character value, so the new
    // save cannot fit and must report false. The old bytes must stay unchanged.
    EXPECT_EQ(vimbrel::test::runUnderFileSizeLimit(before.size() + 4096, [&] { return ini.save(); }),
        vimbrel::test::ChildResult::False);
    EXPECT_EQ(readBytes(path), before);
}
