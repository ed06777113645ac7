#pragma once

#include "core/UpdateCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QToolButton;

// The status bar's update button: shows the state of the update check, starts and cancels checks, and opens the
// download address once a newer version was found. Main thread.
class TUpdateButton : public QObject {
    Q_OBJECT
public:
    enum State { Idle = 0, Checking = 1, UpToDate = 3, NewerVersion = 4, Failed = 5 };

    // button: the flat button (btnCheck) this object drives.
    explicit TUpdateButton(QToolButton *button, QObject *parent = nullptr);

    // The checker the button runs; without one the button is hidden. Not owned.
    void SetChecker(TUpdatingThread *checker);
    TUpdatingThread *Checker() const { return m_checker; }

    State UpdateState() const { return m_state; }
    // The stored texts follow the language.
    void ApplyLanguage();

    // A click: starts a check (idle, up to date, failed), cancels it (checking), or opens the download address.
    void btnCheckClick();
    void btnCheckMouseEnter();
    void btnCheckMouseLeave();
    void ShowUpdateButtonText(bool pointerOver);
    // The checker's answers.
    void UpdateCheckFailed();
    void UpdateVersionReceived();

signals:
    // Opening the download address failed.
    void ErrorOccurred(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *m_button;
    QPointer<TUpdatingThread> m_checker;
    State m_state = Idle;
    bool m_over = false;
    QString m_texts[8]; // Strings 500 to 507
};
