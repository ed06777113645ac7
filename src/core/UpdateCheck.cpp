/*
 * Checks an update service with two HTTP requests in a row, driven by the event loop. Resume
 * starts the version request; Finished checks that answer and starts the address request; the
 * second Finished stores the address and emits OnVersion. m_reply holds the one request in flight,
 * serves as the running flag and lets a dropped reply be ignored. CompareVersions judges the
 * fetched text against another version.
 */
#include "core/UpdateCheck.h"

#include "core/Helpers.h"
#include "core/WebAddresses.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QVersionNumber>

namespace {

// The system's proxy settings for this checker alone, not for the whole application.
class SystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override { return systemProxyForQuery(query); }
};

// Keeps the text up to the first NUL byte, trimmed; an answer that still holds a line break gives
// the empty text, so only a single line is accepted.
QString oneLine(QByteArray body)
{
    const qsizetype zero = body.indexOf('\0');
    if (zero >= 0) {
        body.truncate(zero);
    }
    const QString text = QString::fromUtf8(body).trimmed();
    return text.contains(u'\n') || text.contains(u'\r') ? QString() : text;
}

std::optional<QVersionNumber> versionOf(const QString &text)
{
    // One to four dot-separated numbers of up to nine digits each; normalized drops trailing
    // zeros, so "1.9.0" and "1.9" compare equal.
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    return QVersionNumber::fromString(text).normalized();
}

} // namespace

int CompareVersions(const QString &a, const QString &b)
{
    const auto va = versionOf(a.trimmed());
    const auto vb = versionOf(b.trimmed());
    if (!va || !vb) {
        // A text that is not a version counts as older: ("x", "1.0") gives -1, and two
        // non-versions give 0.
        return va ? 1 : vb ? -1 : 0;
    }
    return QVersionNumber::compare(*va, *vb);
}

TUpdatingThread::TUpdatingThread(const QUrl &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
    m_network.setProxyFactory(new SystemProxyFactory);
}

QByteArray TUpdatingThread::UserAgent()
{
    return QByteArrayLiteral("VimbrelUpdater/") + kProgramVersion;
}

bool TUpdatingThread::Resume()
{
    if (Running()) {
        return false;
    }
    // Cleared first, so a check that fails leaves both empty.
    m_versionText.clear();
    m_downloadURL.clear();
    Fetch(Stage::Version);
    return true;
}

void TUpdatingThread::Cancel()
{
    if (QNetworkReply *reply = m_reply.data()) {
        // Cleared and disconnected before abort, which emits finished at once; otherwise Finished
        // would still run for the dropped reply.
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TUpdatingThread::Fetch(Stage stage)
{
    QUrl url = m_server;
    QString path = url.path();
    if (path.endsWith(u'/')) {
        path.chop(1);
    }
    url.setPath(
        path + (stage == Stage::Version ? QStringLiteral("/upd/vimbrel/version") : QStringLiteral("/upd/vimbrel/url")));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    // An answer larger than the cap is not read to its end.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so received is checked as well; the mark makes
        // Finished treat the aborted reply as a failure.
        if (received > kMaxBodyBytes || total > kMaxBodyBytes) {
            reply->setProperty("oversized", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, stage] { Finished(reply, stage); });
}

void TUpdatingThread::Finished(QNetworkReply *reply, Stage stage)
{
    reply->deleteLater();
    if (reply != m_reply) {
        return;
    }
    m_reply.clear();
    const bool ok = reply->error() == QNetworkReply::NoError && !reply->property("oversized").toBool()
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    const QString text = ok ? oneLine(reply->read(kMaxBodyBytes + 1)) : QString();
    if (stage == Stage::Version) {
        if (text.isEmpty() || text.size() > kMaxVersionLength || !versionOf(text)) {
            emit OnError();
            return;
        }
        m_versionText = text;
        Fetch(Stage::Url);
        return;
    }
    // An address that fails the strict parse or IsWebAddress leaves DownloadURL empty, yet
    // OnVersion is still emitted because the version itself was fetched.
    if (IsWebAddress(QUrl(text, QUrl::StrictMode))) {
        m_downloadURL = text;
    }
    emit OnVersion();
}
