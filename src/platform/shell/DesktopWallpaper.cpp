/*
 * Reads and sets the desktop wallpaper through one back-end per desktop family. The back-ends are
 * gsettings for GNOME, Cinnamon and MATE, xfconf-query for Xfce, Plasma's script interface on
 * D-Bus, and the desktop portal. Each back-end's read returns settings in the desktop's own form,
 * so writing them back restores the old wallpaper. compose builds new settings for a file and
 * style, and write applies a list. Command-line tools run through a shared DesktopTool, which can
 * be replaced. wallpaperBackendForDesktop picks the back-end from XDG_CURRENT_DESKTOP.
 */
#include "platform/shell/DesktopWallpaper.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

namespace vimbrel::shell {

namespace {

constexpr int kCommandTimeoutMs = 10000;

} // namespace

std::optional<QString> DesktopTool::run(const QString &program, const QStringList &arguments, QString *error)
{
    // The call blocks for up to kCommandTimeoutMs.
    QProcess process;
    process.start(program, arguments);
    // A timeout, a crash or a non-zero exit all count as failure.
    if (!process.waitForFinished(kCommandTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (error) {
            const QString reason = QString::fromUtf8(process.readAllStandardError()).trimmed();
            *error = program + QStringLiteral(": ") + (reason.isEmpty() ? process.errorString() : reason);
        }
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

namespace {

// A text as a GVariant string literal, the form gsettings reads.
QString gvariantString(const QString &text)
{
    // Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled
    // again. Example: it's becomes 'it\'s'.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// GNOME, Cinnamon and MATE: one gsettings schema each.
class GSettingsBackend : public WallpaperBackend {
public:
    GSettingsBackend(
        std::shared_ptr<DesktopTool> tool, QString desktop, QString schema, QStringList pictureKeys, bool uri)
        : m_tool(std::move(tool))
        , m_desktop(std::move(desktop))
        , m_schema(std::move(schema))
        , m_pictureKeys(std::move(pictureKeys))
        , m_uri(uri)
    {
    }
    QString name() const override { return m_desktop; }
    std::optional<WallpaperSettings> read(QString *error) override
    {
        WallpaperSettings settings;
        // Every picture key is read, then picture-options. Values stay in gsettings' printed
        // literal form, such as 'stretched', so write can pass them back unchanged.
        for (const QString &key : m_pictureKeys + QStringList { QStringLiteral("picture-options") }) {
            const std::optional<QString> value
                = m_tool->run(QStringLiteral("gsettings"), { u"get"_qs, m_schema, key }, error);
            if (!value) {
                return std::nullopt;
            }
            settings.append({ key, *value });
        }
        return settings;
    }
    WallpaperSettings compose(const QString &fileName, WallpaperStyle style) const override
    {
        // GNOME and Cinnamon keys take a file URI, while MATE's picture-filename takes the plain
        // path. Either way the value is wrapped as a GVariant string.
        const QString picture
            = gvariantString(m_uri ? QString::fromUtf8(QUrl::fromLocalFile(fileName).toEncoded()) : fileName);
        WallpaperSettings settings;
        for (const QString &key : m_pictureKeys) {
            settings.append({ key, picture });
        }
        // Indexed by the WallpaperStyle value: Centered 0 gives 'centered', Stretched 1 gives
        // 'stretched', and Tiled 2 gives 'wallpaper'.
        static const QStringList options { u"'centered'"_qs, u"'stretched'"_qs, u"'wallpaper'"_qs };
        settings.append({ QStringLiteral("picture-options"), options[static_cast<int>(style)] });
        return settings;
    }
    bool write(const WallpaperSettings &settings, QString *error) override
    {
        for (const auto &[key, value] : settings) {
            // Stops at the first failing key; keys set before it stay set.
            if (!m_tool->run(QStringLiteral("gsettings"), { u"set"_qs, m_schema, key, value }, error)) {
                return false;
            }
        }
        return true;
    }

private:
    std::shared_ptr<DesktopTool> m_tool;
    QString m_desktop;
    QString m_schema;
    QStringList m_pictureKeys;
    bool m_uri;
};

// Xfce: every monitor's and workspace's backdrop in the xfce4-desktop channel.
class XfceBackend : public WallpaperBackend {
public:
    explicit XfceBackend(std::shared_ptr<DesktopTool> tool)
        : m_tool(std::move(tool))
    {
    }
    QString name() const override { return QStringLiteral("Xfce"); }
    std::optional<WallpaperSettings> read(QString *error) override
    {
        const std::optional<QString> list
            = m_tool->run(QStringLiteral("xfconf-query"), { u"-c"_qs, u"xfce4-desktop"_qs, u"-l"_qs }, error);
        if (!list) {
            return std::nullopt;
        }
        WallpaperSettings settings;
        // Lists every property of the channel and keeps only each monitor's and workspace's
        // last-image and image-style properties.
        for (const QString &property : list->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!property.endsWith(u"/last-image") && !property.endsWith(u"/image-style")) {
                continue;
            }
            const std::optional<QString> value = m_tool->run(
                QStringLiteral("xfconf-query"), { u"-c"_qs, u"xfce4-desktop"_qs, u"-p"_qs, property }, error);
            if (!value) {
                return std::nullopt;
            }
            settings.append({ property, *value });
        }
        // Remembered so that compose targets the same monitors and workspaces that were read.
        m_known = settings;
        return settings;
    }
    WallpaperSettings compose(const QString &fileName, WallpaperStyle style) const override
    {
        // xfdesktop's styles: 1 centred, 2 tiled, 3 stretched.
        static const QStringList styles { u"1"_qs, u"3"_qs, u"2"_qs };
        WallpaperSettings settings;
        for (const auto &[property, value] : m_known) {
            settings.append(
                { property, property.endsWith(u"/last-image") ? fileName : styles[static_cast<int>(style)] });
        }
        // When read has not run or found no backdrop properties, only the first monitor's first
        // workspace is set.
        if (settings.isEmpty()) {
            const QString base = QStringLiteral("/backdrop/screen0/monitor0/workspace0/");
            settings = { { base + u"last-image"_qs, fileName },
                { base + u"image-style"_qs, styles[static_cast<int>(style)] } };
        }
        return settings;
    }
    bool write(const WallpaperSettings &settings, QString *error) override
    {
        for (const auto &[property, value] : settings) {
            const QString type = property.endsWith(u"/image-style") ? u"int"_qs : u"string"_qs;
            // --create makes properties that do not exist yet. image-style is typed int and
            // everything else string, matching xfconf's types for these properties.
            if (!m_tool->run(QStringLiteral("xfconf-query"),
                    { u"-c"_qs, u"xfce4-desktop"_qs, u"-p"_qs, property, u"--create"_qs, u"-t"_qs, type, u"-s"_qs,
                        value },
                    error)) {
                return false;
            }
        }
        return true;
    }

private:
    std::shared_ptr<DesktopTool> m_tool;
    WallpaperSettings m_known;
};

// KDE Plasma: its scripting interface on the session bus. Values travel into the script as JSON literals.
class PlasmaBackend : public WallpaperBackend {
public:
    QString name() const override { return QStringLiteral("KDE Plasma"); }
    std::optional<WallpaperSettings> read(QString *error) override
    {
        // Reads only the first desktop's Image and FillMode. FillMode is converted to a string so
        // both come back as JSON strings.
        const std::optional<QString> out = evaluate(
            QStringLiteral("var d = desktops()[0]; d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
                           "print(JSON.stringify([d.readConfig('Image'), String(d.readConfig('FillMode'))]));"),
            error);
        if (!out) {
            return std::nullopt;
        }
        // Missing or unparsable output gives empty strings, because the array is then empty.
        const QJsonArray values = QJsonDocument::fromJson(out->toUtf8()).array();
        return WallpaperSettings { { u"Image"_qs, values.at(0).toString() },
            { u"FillMode"_qs, values.at(1).toString() } };
    }
    WallpaperSettings compose(const QString &fileName, WallpaperStyle style) const override
    {
        // Plasma's fill modes: 6 centred, 2 stretched, 3 tiled.
        static const QStringList modes { u"6"_qs, u"2"_qs, u"3"_qs };
        return { { u"Image"_qs, QString::fromUtf8(QUrl::fromLocalFile(fileName).toEncoded()) },
            { u"FillMode"_qs, modes[static_cast<int>(style)] } };
    }
    bool write(const WallpaperSettings &settings, QString *error) override
    {
        QString image;
        QString mode;
        // Any key other than "Image" fills mode.
        for (const auto &[key, value] : settings) {
            (key == u"Image" ? image : mode) = value;
        }
        // The path and mode go into the script as a compact JSON array, so quotes or backslashes
        // in a file name cannot break the script text. mode becomes a number; an empty one becomes
        // 0.
        const QString args
            = QString::fromUtf8(QJsonDocument(QJsonArray { image, mode.toInt() }).toJson(QJsonDocument::Compact));
        // Unlike read, this writes every desktop and switches each one to the image plugin.
        return evaluate(
            QStringLiteral("var v = %1; desktops().forEach(function (d) { d.wallpaperPlugin = 'org.kde.image';"
                           "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
                           "d.writeConfig('Image', v[0]); d.writeConfig('FillMode', v[1]); });")
                .arg(args),
            error)
            .has_value();
    }

private:
    static std::optional<QString> evaluate(const QString &script, QString *error)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"),
            QStringLiteral("/PlasmaShell"), QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
        call << script;
        // A blocking call on the session bus; an error reply or a missing plasmashell makes the
        // reply invalid.
        const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(call);
        if (!reply.isValid()) {
            if (error) {
                *error = QStringLiteral("KDE Plasma: ") + reply.error().message();
            }
            return std::nullopt;
        }
        return reply.value();
    }
};

// The desktop portal: it sets a wallpaper but tells nothing of the current one, so nothing is kept to restore.
class PortalBackend : public WallpaperBackend {
public:
    QString name() const override { return QStringLiteral("Desktop portal"); }
    std::optional<WallpaperSettings> read(QString *) override { return WallpaperSettings {}; }
    WallpaperSettings compose(const QString &fileName, WallpaperStyle) const override
    {
        return { { u"uri"_qs, QString::fromUtf8(QUrl::fromLocalFile(fileName).toEncoded()) } };
    }
    bool write(const WallpaperSettings &settings, QString *error) override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.Wallpaper"),
            QStringLiteral("SetWallpaperURI"));
        // The empty string is the parent-window argument. The options ask for no preview dialog
        // and for the background only.
        call << QString() << settings.value(0).second
             << QVariantMap { { u"show-preview"_qs, false }, { u"set-on"_qs, u"background"_qs } };
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            if (error) {
                *error = QStringLiteral("Desktop portal: ") + reply.errorMessage();
            }
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<WallpaperBackend> wallpaperBackendForDesktop(
    const QString &currentDesktop, std::shared_ptr<DesktopTool> tool)
{
    if (!tool) {
        tool = std::make_shared<DesktopTool>();
    }
    // For example, "ubuntu:GNOME" splits into UBUNTU and GNOME. The first recognised entry wins,
    // and Unity and Budgie use GNOME's schema.
    const QStringList desktops = currentDesktop.toUpper().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &desktop : desktops) {
        if (desktop == u"GNOME" || desktop == u"UNITY" || desktop == u"BUDGIE") {
            return std::make_unique<GSettingsBackend>(tool, u"GNOME"_qs, u"org.gnome.desktop.background"_qs,
                QStringList { u"picture-uri"_qs, u"picture-uri-dark"_qs }, true);
        }
        if (desktop == u"X-CINNAMON" || desktop == u"CINNAMON") {
            return std::make_unique<GSettingsBackend>(
                tool, u"Cinnamon"_qs, u"org.cinnamon.desktop.background"_qs, QStringList { u"picture-uri"_qs }, true);
        }
        if (desktop == u"MATE") {
            return std::make_unique<GSettingsBackend>(
                tool, u"MATE"_qs, u"org.mate.background"_qs, QStringList { u"picture-filename"_qs }, false);
        }
        if (desktop == u"KDE") {
            // Plasma speaks D-Bus directly and takes no tool.
            return std::make_unique<PlasmaBackend>();
        }
        if (desktop == u"XFCE") {
            return std::make_unique<XfceBackend>(tool);
        }
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The portal is the fallback only when no listed desktop matched and its service is on the
    // session bus.
    if (bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        return std::make_unique<PortalBackend>();
    }
    return nullptr;
}

} // namespace vimbrel::shell
