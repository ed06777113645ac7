/*
 * Supplies the search frames' dialogs, each modal to the parent given at construction; one album
 * dialog is made once and reused, seeded with the caller's path and handing back path and id only
 * when accepted.
 */
#include "mainwindow/SearchChoices.h"

#include "mainwindow/Categories.h"

#include <QDir>
#include <QFileDialog>

TSearchChoices::TSearchChoices(QWidget *parent)
    : m_parent(parent)
    , m_albums(std::make_unique<TdlgCategories>(parent))
{
}

TSearchChoices::~TSearchChoices() = default;

QString TSearchChoices::ChooseFolder(const QString &start)
{
    // An empty start opens the chooser at the home folder; cancelling yields an empty string.
    return QFileDialog::getExistingDirectory(m_parent, QString(), start.isEmpty() ? QDir::homePath() : start);
}

bool TSearchChoices::ChooseAlbum(QString &path, int &albumId)
{
    m_albums->AlbumPath = path;
    m_albums->ShowNoAlbums = false;
    if (m_albums->exec() != QDialog::Accepted) {
        return false;
    }
    path = m_albums->AlbumPath;
    albumId = m_albums->AlbumID;
    return true;
}

bool TSearchChoices::Run(QDialog &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}
