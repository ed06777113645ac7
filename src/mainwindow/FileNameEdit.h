#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QCompleter;
class QStringListModel;

namespace vimbrel::mainwindow {

// A file-name box: a line edit with a button that opens the file dialog, a default suffix and filter for
// that dialog, and a history offered as completions. Main thread only.
class FileNameEdit : public QWidget {
    Q_OBJECT
public:
    explicit FileNameEdit(QWidget *parent = nullptr);

    QString fileName() const;
    void setFileName(const QString &name);

    void setDefaultSuffix(const QString &suffix) { m_defaultSuffix = suffix; }
    void setNameFilter(const QString &filter) { m_filter = filter; }
    // The dialog accepts only an existing file (otherwise it asks for a name to save).
    void setMustExist(bool mustExist) { m_mustExist = mustExist; }
    void setMaxLength(int length);

    QStringList history() const { return m_history; }
    void setHistory(const QStringList &history);
    void addToHistory(const QString &name);

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *browseButton() const { return m_button; }

private:
    void browse();

    QLineEdit *m_edit;
    QToolButton *m_button;
    QStringListModel *m_historyModel;
    QStringList m_history;
    QString m_defaultSuffix;
    QString m_filter;
    bool m_mustExist = false;
};

} // namespace vimbrel::mainwindow
