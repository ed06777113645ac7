#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The product's web addresses and the update service, settings of the main key read once at start (never written;
// absent values take the defaults).
struct TWebAddresses {
    QString HomePage = QStringLiteral("https://www.kestrane.com/vimbrel/");
    QString Support = QStringLiteral("https://www.kestrane.com/vimbrel/support/");
    QString Facebook = QStringLiteral("https://www.facebook.com/vimbrel");
    // The update service's address; its two texts lie at "/upd/vimbrel/version" and "/upd/vimbrel/url" below it.
    QString UpdateServer = QStringLiteral("https://update.kestrane.com");

    // Values "HomePageAddress", "SupportAddress", "FacebookAddress" and "UpdateServer" of the main key.
    static TWebAddresses Read();
};

// True for an absolute http or https address with a host.
bool IsWebAddress(const QUrl &url);

// Opens a web address in the desktop's browser. Only http and https addresses are opened; false with the reason in
// error when the address is not one or the desktop could not open it. Main thread.
bool OpenWebAddress(const QString &address, QString *error);

// Replaces the way addresses reach the desktop (tests record them instead); an empty function restores it.
void SetWebAddressOpener(std::function<bool(const QUrl &)> opener);
