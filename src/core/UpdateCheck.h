#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

// Asks the update service whether a newer version exists. The service holds two one-line texts,
// "/upd/vimbrel/version" and "/upd/vimbrel/url" (the address to download from). The check runs asynchronously on
// the event loop of the thread that owns the object, so no thread of its own is needed; a reply is taken only
// with HTTP status 200, within a size cap and a transfer timeout, through the system's proxy, never from a cache.
// Main thread.
class TUpdatingThread : public QObject {
    Q_OBJECT
public:
    // The longest version text and download address taken, and the most bytes read of either reply.
    static constexpr int kMaxVersionLength = 32;
    static constexpr int kMaxBodyBytes = 2048;
    static constexpr int kDefaultTimeoutMs = 20000;

    // server: the service's address ("https://host" or "http://host:port"); paths are appended to it.
    explicit TUpdatingThread(const QUrl &server, QObject *parent = nullptr);

    // Starts one check; false (and nothing happens) while one runs.
    bool Resume();
    // Drops the check under way: its reply, however late, changes nothing and no signal follows.
    void Cancel();
    bool Running() const { return !m_reply.isNull(); }

    // The last fetched texts: the version (empty when the check failed) and the download address (empty when it
    // could not be fetched or is not an http or https address).
    const QString &VersionText() const { return m_versionText; }
    const QString &DownloadURL() const { return m_downloadURL; }

    // No data for this long ends a transfer as failed.
    void SetTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // The User-Agent sent: "VimbrelUpdater/<version>".
    static QByteArray UserAgent();

signals:
    // A version text was fetched (DownloadURL is set as far as it could be).
    void OnVersion();
    // The check failed: no network, no server, not 200, an empty, overlong or oversized answer, or a timeout.
    void OnError();

private:
    enum class Stage { Version, Url };
    void Fetch(Stage stage);
    void Finished(QNetworkReply *reply, Stage stage);

    QNetworkAccessManager m_network;
    QUrl m_server;
    QPointer<QNetworkReply> m_reply;
    QString m_versionText;
    QString m_downloadURL;
    int m_timeoutMs = kDefaultTimeoutMs;
};

// Compares two version texts as versions ("1.10" is newer than "1.9.0"; "1.9" equals "1.9.0"); below zero when a
// is older, zero when equal, above zero when newer. A text that is not a version counts as older than any.
int CompareVersions(const QString &a, const QString &b);
