// Build tool: makes the empty catalogue template from the schema script.
// Usage: vimbrel_make_template <schema.sql> <output file>
#include "platform/db/Connection.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <schema.sql> <output file>\n", argv[0]);
        return 2;
    }
    QFile script(QString::fromLocal8Bit(argv[1]));
    if (!script.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString text = QString::fromUtf8(script.readAll());
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QDir().mkpath(QFileInfo(output).absolutePath());
    // Built under a name of its own, then renamed: a reader never sees half a template, and two builds do not
    // share a file.
    const QString building = output + QStringLiteral(".%1.tmp").arg(::getpid());
    QFile::remove(building);
    try {
        vimbrel::db::Connection connection;
        connection.setDatabase(building);
        connection.createDatabase();
        connection.executeScript(text);
        connection.disconnect();
    } catch (const vimbrel::db::Error &error) {
        QFile::remove(building);
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    if (std::rename(building.toLocal8Bit().constData(), output.toLocal8Bit().constData()) != 0) {
        std::perror("rename");
        QFile::remove(building);
        return 1;
    }
    return 0;
}
