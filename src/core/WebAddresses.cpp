/*
 * Reads the product's web addresses from the main registry key, keeping the built-in default for
 * any value that is absent. It also checks that an address is an absolute http or https address
 * with a host, and opens it through a replaceable opener that falls back to the desktop's URL
 * handler. OpenWebAddress reports why an address was refused or failed to open, using texts from
 * the language tables.
 */
#include "core/WebAddresses.h"

#include "core/Language.h"
#include "platform/registry/Registry.h"

#include <QDesktopServices>

namespace {

// When empty, OpenWebAddress uses QDesktopServices::openUrl; SetWebAddressOpener fills or empties
// it.
std::function<bool(const QUrl &)> g_opener;

const LangTextTable kTexts {
    { kLangStrings, 3751, QStringLiteral("%s is not a web address.") },
    { kLangStrings, 3752, QStringLiteral("%s could not be opened: no browser answered.") },
};

} // namespace

TWebAddresses TWebAddresses::Read()
{
    TWebAddresses addresses;
    vimbrel::registry::Registry registry;
    // If the key cannot be opened, every field keeps its default; each read passes the current
    // value as the fallback.
    if (registry.openKeyReadOnly(u"\\Software\\Kestrane\\Vimbrel")) {
        addresses.HomePage = registry.readString(u"HomePageAddress", addresses.HomePage);
        addresses.Support = registry.readString(u"SupportAddress", addresses.Support);
        addresses.Facebook = registry.readString(u"FacebookAddress", addresses.Facebook);
        addresses.UpdateServer = registry.readString(u"UpdateServer", addresses.UpdateServer);
        registry.closeKey();
    }
    return addresses;
}

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool OpenWebAddress(const QString &address, QString *error)
{
    // Surrounding spaces are dropped before parsing. error must point to a string, and it is
    // written only when false is returned.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!IsWebAddress(url)) {
        *error
            = FormatLangText(GetLangText(kLangStrings, 3751, QStringLiteral("%s is not a web address.")), { address });
        return false;
    }
    const bool opened = g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        *error = FormatLangText(
            GetLangText(kLangStrings, 3752, QStringLiteral("%s could not be opened: no browser answered.")),
            { address });
    }
    return opened;
}

void SetWebAddressOpener(std::function<bool(const QUrl &)> opener)
{
    g_opener = std::move(opener);
}
