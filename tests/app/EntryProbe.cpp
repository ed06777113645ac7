// A program made of the real entry point and stand-in windows that report on stdout what happens to them, so
// the entry's tests can start it as separate processes. "PROBE_STOP" in the environment makes the main window
// stop the start-up ("PROBE_TITLES" too, after writing whether a display name is fixed) and "PROBE_THROW" makes the data module fail; a handed-over "/quit-probe" closes the main
// window. Message boxes are answered at once and written out.
#include "app/Entry.h"
#include "platform/shell/MessageReceiver.h"
#include "platform/skin/MessageBox.h"

#include <QGuiApplication>
#include <QShowEvent>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace {

void report(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class ProbeWindow : public QWidget {
public:
    ProbeWindow(const QString &name, vimbrel::app::EntryContext &context)
        : m_name(name)
        , m_context(context)
    {
        report(m_name + QStringLiteral(" created"));
    }
    ~ProbeWindow() override { report(m_name + QStringLiteral(" destroyed")); }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (m_name == QStringLiteral("TfrmDark")) {
            report(QStringLiteral("TfrmDark shown, splash visible %1").arg(m_context.splash->isVisible()));
        }
    }

private:
    QString m_name;
    vimbrel::app::EntryContext &m_context;
};

class ProbeObject : public QObject {
public:
    explicit ProbeObject(const QString &name)
        : m_name(name)
    {
        report(m_name + QStringLiteral(" created"));
    }
    ~ProbeObject() override { report(m_name + QStringLiteral(" destroyed")); }

private:
    QString m_name;
};

} // namespace

int main(int argc, char **argv)
{
    using vimbrel::app::EntryContext;
    vimbrel::app::FormFactories factories;
    factories.splash = [](EntryContext &context) {
        auto splash = std::make_unique<ProbeWindow>(QStringLiteral("splash"), context);
        splash->show();
        return splash;
    };
    factories.selectBase
        = [](EntryContext &context) { return std::make_unique<ProbeWindow>(QStringLiteral("selectBase"), context); };
    factories.forms[QStringLiteral("TfrmDark")] = [](EntryContext &context) -> std::unique_ptr<QObject> {
        if (qEnvironmentVariableIsSet("PROBE_TITLES")) {
            // A display name that is not fixed follows the application's name.
            QCoreApplication::setApplicationName(QStringLiteral("renamed"));
            report(QStringLiteral("display name ") + QGuiApplication::applicationDisplayName());
            return nullptr;
        }
        if (qEnvironmentVariableIsSet("PROBE_STOP")) {
            report(QStringLiteral("TfrmDark stops"));
            return nullptr;
        }
        auto window = std::make_unique<ProbeWindow>(QStringLiteral("TfrmDark"), context);
        report(QStringLiteral("argument ") + QString::fromLatin1(CommandLineArgument.toUtf8().toHex()));
        context.receiver->setParent(window.get());
        context.receiver->setHandler([window = window.get()](const vimbrel::shell::InstanceMessage &message) {
            report(QStringLiteral("message %1 %2 %3 %4")
                       .arg(message.message)
                       .arg(message.dwData)
                       .arg(message.cbData())
                       .arg(QString::fromLatin1(message.data.toHex())));
            if (message.text() == QStringLiteral("/quit-probe")) {
                window->close();
            }
        });
        return window;
    };
    factories.forms[QStringLiteral("TdmDark")] = [](EntryContext &context) -> std::unique_ptr<QObject> {
        if (qEnvironmentVariableIsSet("PROBE_THROW")) {
            throw std::runtime_error("cannot open the catalogue");
        }
        if (!context.forms.contains(QStringLiteral("TfrmDark"))) {
            report(QStringLiteral("TdmDark without main window"));
        }
        return std::make_unique<ProbeObject>(QStringLiteral("TdmDark"));
    };
    factories.forms[QStringLiteral("TfrmZoom")] = [](EntryContext &context) -> std::unique_ptr<QObject> {
        return std::make_unique<ProbeWindow>(QStringLiteral("TfrmZoom"), context);
    };
    vimbrel::skin::setMessageAnswerer([](const QMessageBox &box) {
        report(QStringLiteral("message box ") + box.windowTitle() + QStringLiteral(": ") + box.text());
        return QMessageBox::Ok;
    });
    return vimbrel::app::runVimbrel(argc, argv, factories);
}
