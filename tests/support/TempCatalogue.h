#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

#include <memory>

class TdmDark;

namespace vimbrel::test {

// A catalogue file in a fresh temporary folder of the test home, copied from the built template (Base.new) as it
// is after the data module's upgrade, or as it is built (Bare). open() connects the data module to it (connect
// and upgrade), making it dmDark; the destructor closes it. Without the built template the constructor fails the
// test (ADD_FAILURE) and path() is empty.
class TempCatalogue {
public:
    enum Kind { Upgraded, Bare };
    explicit TempCatalogue(Kind kind = Upgraded, const QString &fileName = QStringLiteral("Base.fdb"));
    ~TempCatalogue();
    TempCatalogue(const TempCatalogue &) = delete;
    TempCatalogue &operator=(const TempCatalogue &) = delete;

    const QString &path() const { return m_path; }
    const QString &folder() const { return m_folder; }

    // Opens the data module on the file (a second call returns the open one). Throws vimbrel::db::Error.
    TdmDark &open();
    // Closes the data module and empties the process-wide catalogue state (people list, path cache), so the
    // next catalogue starts clean.
    void close();

    // Runs a statement on the open data module under DatabaseLock; scalar() gives the first column of the first
    // row as an integer, -999 when there is no row. Throws vimbrel::db::Error.
    void exec(const QString &sql);
    qint64 scalar(const QString &sql);
    // A FILES row for a file of a folder ("/.../"), in an album (0: none), dated as given; returns its id. The
    // file itself is the caller's.
    std::int32_t addFileRow(const QString &folder, const QString &name, std::int32_t album, const QDateTime &date);

    static QString templatePath();

private:
    QString m_folder;
    QString m_path;
    std::unique_ptr<TdmDark> m_module;
};

} // namespace vimbrel::test
