#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace vimbrel::registry {
class Registry;
}
namespace vimbrel::skin {
class SkinManager;
}

// The splash window: created first at start, it chooses and loads the interface language, owns the program's
// skin manager and shows the main window's start-up steps. Hidden by the entry point once every window exists,
// freed by the main window's destruction. Main thread only.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    // Reads the language settings from registry (the process's settings when null), picks the language file
    // (the system's language when none is stored) and loads it. primaryLanguage is the system's primary
    // language id; -1 asks the system.
    explicit TfrmSplash(
        QWidget *parent = nullptr, vimbrel::registry::Registry *registry = nullptr, int primaryLanguage = -1);
    ~TfrmSplash() override;

    // Shows a start-up step at once (the label is repainted before the call returns).
    void SetLoadStatus(const QString &text);

    QLabel *imgSplash;
    QLabel *lblI1;
    QLabel *lblVersion;
    QLabel *lblLoadStatus;
    vimbrel::skin::SkinManager *smDark;

    // The language folder and file chosen at creation.
    QString LanguageFolder() const { return m_languageFolder; }
    QString LanguageFile() const { return m_languageFile; }

signals:
    void LoadStatusChanged(const QString &text);

private:
    void FormCreate(vimbrel::registry::Registry &registry, int primaryLanguage);
    void ApplyLanguage();

    QString m_languageFolder;
    QString m_languageFile;
};
