/*
 * Checks, validates, rebuilds and backs up catalogue files. checkDatabaseFile reads the header and
 * first inventory page straight from disk to spot a missing, foreign or truncated file.
 * validateDatabase and backupDatabase drive the in-process service manager with actions built by
 * startParameters; for backup and restore, runServiceAction reads the output to the end.
 * rebuildDatabase runs the external gbak program to back up and restore, checks the result by
 * connecting and validating it, then swaps it in and keeps the damaged file. The writers work on
 * side files and remove them when a step fails.
 */
#include "platform/db/Maintenance.h"

#include "platform/db/Connection.h"
#include "platform/db/FbSupport.h"

#include <ibase.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace vimbrel::db {

using namespace Firebird;

namespace {

// Page type codes, compared with the first byte of a page.
constexpr int kHeaderPageType = 1;
constexpr int kInventoryPageType = 2;
constexpr int kPageHeaderSize = 16; // type, flags, reserved, generation, scn, page number
constexpr int kInventoryBitsOffset = kPageHeaderSize + 12; // min, extent, used
constexpr unsigned kFirebirdOdsFlag = 0x8000;

// Little-endian 16-bit read; callers make sure both bytes exist.
quint16 le16(const QByteArray &bytes, int at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

// The highest page the first inventory page marks as used (a clear bit), -1 when none.
qint64 highestUsedPage(const QByteArray &inventory)
{
    // Scans backwards from the last byte and skips all-ones bytes, then takes the highest clear
    // bit: a clear bit 3 in the byte two past kInventoryBitsOffset gives page 2*8+3 = 19.
    for (qsizetype byte = inventory.size() - 1; byte >= kInventoryBitsOffset; --byte) {
        const quint8 bits = quint8(inventory[byte]);
        if (bits == 0xff) {
            continue;
        }
        for (int bit = 7; bit >= 0; --bit) {
            if (!(bits & (1 << bit))) {
                return qint64(byte - kInventoryBitsOffset) * 8 + bit;
            }
        }
    }
    return -1;
}

QByteArray serviceParameters(const QString &user, const QString &password)
{
    fb::Status status;
    // Credentials for attaching to the service manager, checked once after the inserts.
    IXpbBuilder *spb = fb::util()->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    status.check("service parameters");
    spb->insertString(&status, isc_spb_user_name, user.toUtf8().constData());
    spb->insertString(&status, isc_spb_password, password.toUtf8().constData());
    const QByteArray bytes(
        reinterpret_cast<const char *>(spb->getBuffer(&status)), static_cast<int>(spb->getBufferLength(&status)));
    spb->dispose();
    status.check("service parameters");
    return bytes;
}

// Runs Firebird's backup program on files no process holds open (the in-process service manager never reports
// the end of a backup or restore, and detaching early cancels it); false with its output when it fails.
bool runBackupProgram(const QStringList &arguments, QString *error)
{
    // QProcess looks the bare program name up on PATH.
    const QString program = QStringLiteral("gbak");
    QProcess process;
    // Channels are merged, so a failure reports whatever the program printed on either stream.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        *error = QStringLiteral("%1 cannot be started: %2").arg(program, process.errorString());
        return false;
    }
    // -1 waits without a time limit.
    process.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    // A crash or a non-zero exit code both count as failure; empty output gets a generic message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = output.isEmpty() ? QStringLiteral("%1 failed").arg(program) : output;
        return false;
    }
    return true;
}

QString freeName(const QString &base)
{
    QString name = base;
    // Appends -2, -3 and so on until the name is free, e.g. x.fbk, then x.fbk-2.
    for (int n = 2; QFileInfo::exists(name); ++n) {
        name = base + QLatin1Char('-') + QString::number(n);
    }
    return name;
}

// The in-process service manager; throws Error when it cannot be reached.
IService *attachServiceManager(const QString &user, const QString &password)
{
    // Attaching to the service manager also needs the lock folder set first.
    Connection::ensureLockFolder();
    const QByteArray spb = serviceParameters(user, password);
    fb::Status status;
    IProvider *provider = fb::master()->getDispatcher();
    IService *service = provider->attachServiceManager(&status, "service_mgr", static_cast<unsigned>(spb.size()),
        reinterpret_cast<const unsigned char *>(spb.constData()));
    provider->release();
    status.check("service manager");
    return service;
}

// Runs one service action through the in-process service manager and reads its verbose output to the end: the
// engine ends the action only once its output has been read, so the call returns when the action is over.
// Throws Error when the service cannot run or reports a failure; returns the output's lines.
QStringList runServiceAction(const QByteArray &action, const QString &user, const QString &password)
{
    IService *service = attachServiceManager(user, password);

    QStringList lines;
    QString failure;
    fb::Status run;
    // A failed start skips the reading loop, but the service is still detached below.
    service->start(
        &run, static_cast<unsigned>(action.size()), reinterpret_cast<const unsigned char *>(action.constData()));
    if (run.failed()) {
        failure = QString::fromStdString(run.message());
    }
    const unsigned char items[] = { isc_info_svc_line };
    std::vector<unsigned char> buffer(16384);
    while (failure.isEmpty()) {
        run.clear();
        // Each query asks for one line of output. The reply starts with the item tag and a
        // two-byte little-endian length, followed by the text.
        service->query(&run, 0, nullptr, sizeof(items), items, static_cast<unsigned>(buffer.size()), buffer.data());
        if (run.failed()) {
            failure = QString::fromStdString(run.message());
            break;
        }
        // Any other first byte ends the loop.
        if (buffer[0] != isc_info_svc_line) {
            break;
        }
        const int length = buffer[1] | (buffer[2] << 8);
        // A zero length means the action has no more output.
        if (length == 0) {
            break;
        }
        const QString line = QString::fromUtf8(reinterpret_cast<const char *>(buffer.data() + 3),
            std::min<int>(length, static_cast<int>(buffer.size()) - 3));
        lines.append(line);
        // A line containing "ERROR:" becomes the failure and ends the loop, even though the query
        // itself succeeded.
        if (line.contains(QLatin1String("ERROR:"))) {
            failure = line;
        }
    }
    // Detach's failure text is ignored; the failure read earlier is what gets thrown.
    fb::finish(service, [](auto *h, auto *st) { h->detach(st); });
    if (!failure.isEmpty()) {
        throw Error(failure.trimmed().toStdString());
    }
    return lines;
}

// fill adds the action's items to an SPB_START builder using the same status, which is checked
// once after the buffer is copied.
QByteArray startParameters(const std::function<void(IXpbBuilder *, fb::Status &)> &fill)
{
    fb::Status status;
    IXpbBuilder *start = fb::util()->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
    fill(start, status);
    const QByteArray bytes(
        reinterpret_cast<const char *>(start->getBuffer(&status)), static_cast<int>(start->getBufferLength(&status)));
    start->dispose();
    status.check("service parameters");
    return bytes;
}

} // namespace

// Classifies a file from its bytes alone, without opening it through the engine.
FileCheck checkDatabaseFile(const QString &path)
{
    FileCheck check;
    const QFileInfo info(path);
    // For a missing file, size and the other fields keep their defaults.
    if (!info.exists()) {
        check.state = FileCheck::Missing;
        return check;
    }
    check.size = info.size();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.state = FileCheck::Unreadable;
        check.detail = file.errorString();
        return check;
    }
    const QByteArray header = file.read(1024);
    // The page size is the 16-bit value right after the page header; a header shorter than 20
    // bytes gives 0, which fails the test below.
    const int pageSize = header.size() >= kPageHeaderSize + 4 ? le16(header, kPageHeaderSize) : 0;
    // Accepted sizes are powers of two from 1024 to 32768: 8192 passes, 6000 fails the
    // power-of-two test.
    const bool knownSize = pageSize >= 1024 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
    // The file needs a full 1024-byte first read, a header page type byte, and kFirebirdOdsFlag
    // set in the 16-bit value after the page size.
    if (header.size() < 1024 || header[0] != kHeaderPageType || !knownSize
        || !(le16(header, kPageHeaderSize + 2) & kFirebirdOdsFlag)) {
        check.state = FileCheck::NotADatabase;
        return check;
    }
    QByteArray inventory;
    // The first inventory page is page 1, at offset pageSize.
    if (file.seek(pageSize)) {
        inventory = file.read(pageSize);
    }
    const qint64 pages = check.size / pageSize;
    if (inventory.size() < pageSize || inventory[0] != kInventoryPageType) {
        // Without a readable inventory page, a file shorter than two pages counts as cut short and
        // is expected to be two pages; a longer one holds something else there.
        check.state = check.size < 2 * qint64(pageSize) ? FileCheck::CutShort : FileCheck::NotADatabase;
        check.expectedSize = 2 * qint64(pageSize);
        return check;
    }
    const qint64 highest = highestUsedPage(inventory);
    // A used page past the end, or a partial last page, means truncation. With page size 8192 and
    // size 81920 there are 10 pages; a highest used page of 14 gives expectedSize max(15, 11)*8192
    // = 122880.
    if (highest >= pages || check.size % pageSize != 0) {
        check.state = FileCheck::CutShort;
        check.expectedSize = std::max(highest + 1, pages + 1) * pageSize;
    }
    return check;
}

ValidationResult validateDatabase(const QString &path, const QString &user, const QString &password)
{
    // The repair action with validation options only: validate, full and check-db.
    const QByteArray startBytes = startParameters([&path](IXpbBuilder *spb, fb::Status &st) {
        spb->insertTag(&st, isc_action_svc_repair);
        spb->insertString(&st, isc_spb_dbname, path.toUtf8().constData());
        spb->insertInt(&st, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_check_db);
    });
    IService *service = attachServiceManager(user, password);

    // The in-process engine runs the validation within start() and returns what it found as the call's status.
    fb::Status run;
    service->start(&run, static_cast<unsigned>(startBytes.size()),
        reinterpret_cast<const unsigned char *>(startBytes.constData()));
    // The status's texts belong to the service: read them before detaching.
    const bool failed = run.failed();
    const QString text = failed ? QString::fromStdString(run.message()).trimmed() : QString();
    fb::finish(service, [](auto *h, auto *st) { h->detach(st); });
    ValidationResult result;
    // A failure without "validation errors" in its text says nothing about the file's contents and
    // is thrown.
    if (failed) {
        if (!text.contains(QLatin1String("validation errors"), Qt::CaseInsensitive)) {
            throw Error(text.toStdString() + "\n(validation of " + path.toStdString() + ")");
        }
        result.damaged = true;
        // Each line is trimmed and loses a leading "-", and tabs and runs of spaces shrink to a
        // single space.
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines) {
            line = line.trimmed();
            if (line.startsWith(QLatin1Char('-'))) {
                line = line.mid(1).trimmed();
            }
            line.replace(QLatin1Char('\t'), QLatin1Char(' '));
            line = line.simplified();
        }
        result.summary = lines.join(QLatin1Char('\n'));
    }
    return result;
}

// Rebuilds a file through an external backup and restore, and swaps the result in only after it
// opens and validates without damage.
RebuildResult rebuildDatabase(const QString &path, const QString &user, const QString &password)
{
    RebuildResult result;
    // The backup, rebuilt and kept files share one yyyyMMdd-HHmmss stamp, and freeName adds a
    // number when a name is taken.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString backup = freeName(path + QStringLiteral(".") + stamp + QStringLiteral(".fbk"));
    const QString rebuilt = freeName(path + QStringLiteral(".") + stamp + QStringLiteral(".new"));
    // Removes both side files; removing one that does not exist yet just fails quietly.
    const auto cleanUp = [&] {
        QFile::remove(backup);
        QFile::remove(rebuilt);
    };
    // -g: no garbage collection, -ig: past checksum errors; what the damage left readable is kept.
    if (!runBackupProgram({ QStringLiteral("-b"), QStringLiteral("-g"), QStringLiteral("-ig"), QStringLiteral("-user"),
                              user, QStringLiteral("-password"), password, path, backup },
            &result.error)) {
        cleanUp();
        return result;
    }
    // The restore creates the rebuilt file from the backup, and the original stays untouched until
    // every check has passed.
    if (!runBackupProgram({ QStringLiteral("-c"), QStringLiteral("-user"), user, QStringLiteral("-password"), password,
                              backup, rebuilt },
            &result.error)) {
        cleanUp();
        return result;
    }
    try {
        // Attaching proves the engine can open the rebuilt file; the validation then checks its
        // contents.
        Connection probe;
        probe.setDatabase(rebuilt);
        probe.setUser(user);
        probe.setPassword(password);
        probe.connect();
        probe.disconnect();
        const ValidationResult check = validateDatabase(rebuilt, user, password);
        if (check.damaged) {
            result.error = check.summary;
            cleanUp();
            return result;
        }
    } catch (const Error &error) {
        result.error = QString::fromUtf8(error.what());
        cleanUp();
        return result;
    }
    // The rebuilt file takes the original's permissions before it replaces it.
    QFile::setPermissions(rebuilt, QFile::permissions(path));
    result.keptAs = freeName(path + QStringLiteral(".damaged-") + stamp);
    // The damaged file is renamed aside rather than deleted, and keptAs tells the caller where it
    // went.
    if (!QFile::rename(path, result.keptAs)) {
        result.error = QStringLiteral("%1 cannot be moved aside").arg(path);
        result.keptAs.clear();
        cleanUp();
        return result;
    }
    if (!QFile::rename(rebuilt, path)) {
        result.error = QStringLiteral("%1 cannot be replaced").arg(path);
        // If the swap fails, the damaged file returns to its name and keptAs is cleared, since
        // nothing stays aside.
        QFile::rename(result.keptAs, path);
        result.keptAs.clear();
        cleanUp();
        return result;
    }
    // On success the backup is removed, and the rebuilt file now sits at the original path.
    QFile::remove(backup);
    result.ok = true;
    return result;
}

// Makes a fresh copy through a full backup and restore instead of copying the bytes, then puts it
// at target with one rename.
BackupResult backupDatabase(const QString &source, const QString &target, const QString &user, const QString &password)
{
    BackupResult result;
    const QFileInfo targetInfo(target);
    // Canonical paths catch the same file reached through links; absolute paths catch it when
    // canonical resolution gives nothing.
    if (QFileInfo(source).canonicalFilePath() == targetInfo.canonicalFilePath()
        || QFileInfo(source).absoluteFilePath() == targetInfo.absoluteFilePath()) {
        result.error = QStringLiteral("A catalogue cannot be backed up onto itself.");
        return result;
    }
    if (!QFileInfo::exists(source)) {
        result.error = QStringLiteral("%1 does not exist.").arg(source);
        return result;
    }
    // Reserved names in the target's folder, so the final rename stays on one file system.
    const QString folder = targetInfo.absolutePath();
    QTemporaryFile backupFile(folder + QStringLiteral("/.vimbrel-backup-XXXXXX.fbk"));
    QTemporaryFile restoredFile(folder + QStringLiteral("/.vimbrel-backup-XXXXXX.fdb"));
    // Opening creates the files, which reserves their unique names.
    if (!backupFile.open() || !restoredFile.open()) {
        result.error = QStringLiteral("No file can be made in %1: %2")
                           .arg(folder, backupFile.isOpen() ? restoredFile.errorString() : backupFile.errorString());
        return result;
    }
    const QString backupPath = backupFile.fileName();
    const QString restoredPath = restoredFile.fileName();
    backupFile.close();
    restoredFile.close();
    // The engine makes both files itself.
    QFile::remove(backupPath);
    QFile::remove(restoredPath);
    try {
        // Backup, then restore; runServiceAction returns only when an action's output has been
        // read, so the restore starts after the backup file is complete.
        runServiceAction(startParameters([&](IXpbBuilder *spb, fb::Status &st) {
            spb->insertTag(&st, isc_action_svc_backup);
            spb->insertString(&st, isc_spb_dbname, QFileInfo(source).absoluteFilePath().toUtf8().constData());
            spb->insertString(&st, isc_spb_bkp_file, backupPath.toUtf8().constData());
            spb->insertTag(&st, isc_spb_verbose);
        }),
            user, password);
        runServiceAction(startParameters([&](IXpbBuilder *spb, fb::Status &st) {
            spb->insertTag(&st, isc_action_svc_restore);
            spb->insertString(&st, isc_spb_bkp_file, backupPath.toUtf8().constData());
            spb->insertString(&st, isc_spb_dbname, restoredPath.toUtf8().constData());
            // isc_spb_res_create makes a new database file at restoredPath.
            spb->insertInt(&st, isc_spb_options, isc_spb_res_create);
            spb->insertTag(&st, isc_spb_verbose);
        }),
            user, password);
        // A probe attach confirms the restored file opens before it replaces the target.
        Connection probe;
        probe.setDatabase(restoredPath);
        probe.setUser(user);
        probe.setPassword(password);
        probe.connect();
        probe.disconnect();
    } catch (const Error &error) {
        // A failed step removes both side files and leaves the target untouched.
        QFile::remove(backupPath);
        QFile::remove(restoredPath);
        result.error = QString::fromUtf8(error.what());
        return result;
    }
    QFile::remove(backupPath);
    // The copy takes the source's permissions.
    QFile::setPermissions(restoredPath, QFile::permissions(source));
    // rename(2) replaces an existing target in one step.
    if (std::rename(QFile::encodeName(restoredPath).constData(), QFile::encodeName(target).constData()) != 0) {
        result.error
            = QStringLiteral("%1 cannot be written: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        // A failed rename leaves the target as it was, and the restored file is removed.
        QFile::remove(restoredPath);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace vimbrel::db
