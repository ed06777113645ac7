/*
 * Provides a shared fixture for main-window tests. SetUp opens a temporary catalogue, stores
 * window settings for it and makes the splash and selection windows that the main window is built
 * on. start then creates and shows TfrmDark. makeFolder writes small JPEG files together with
 * their catalogue rows. waitFor runs a change and blocks until the browsing state reports it
 * handled, so a test reads shownNames only after the list is up to date.
 */
#pragma once

#include "mainwindow/DarkMain.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/browse/BrowsingState.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// A main window on a real catalogue with the thumbnail grid shown, and pictures dated 5 April 2012.
class CatalogueWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue.open();
        writeWindowSettings(catalogue.path());
        root = vimbrel::test::makeTempFolder(QStringLiteral("window"));
        splash = std::make_unique<TfrmSplash>(nullptr, nullptr, 0);
        selectBase = std::make_unique<TfrmSelectBase>();
    }

    // The main window is destroyed in TearDown, before the splash and selection windows it was
    // given pointers to.
    void TearDown() override { dark.reset(); }

    // Creates and shows the window; waits for the list the stored selection opens, when it opens one.
    void start(bool waitForList = false)
    {
        dark = std::make_unique<TfrmDark>(splash.get(), selectBase.get());
        ASSERT_FALSE(dark->StartupStopped());
        // With click focus only, the tree and the timeline cannot take focus by tabbing or when
        // the window is shown.
        dark->drkTreeFolders->setFocusPolicy(Qt::ClickFocus);
        dark->tvTimeLine->setFocusPolicy(Qt::ClickFocus);
        // The spy is attached before show so that a report sent while showing is not missed.
        QSignalSpy handled(&dark->State(), &TBrowsingState::ReportHandled);
        dark->show();
        if (waitForList) {
            ASSERT_TRUE(handled.wait(20000));
        }
    }

    // A folder of pictures, each with a row in an album.
    QString makeFolder(const QString &name, const QStringList &pictures, std::int32_t album)
    {
        const QString path = root + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(path);
        for (const QString &picture : pictures) {
            EXPECT_TRUE(vimbrel::test::writeJpeg(path + picture, vimbrel::test::jpegSpec(32, 24)));
            // Every picture gets the same date and time, so tests can rely on them all falling on
            // one day.
            catalogue.addFileRow(path, picture, album, QDateTime(QDate(2012, 4, 5), QTime(9, 0)));
        }
        return path;
    }

    template <typename Change> void waitFor(Change change)
    {
        // As in start, the spy exists before the change so that a report sent at once is still
        // counted.
        QSignalSpy handled(&dark->State(), &TBrowsingState::ReportHandled);
        change();
        ASSERT_TRUE(handled.wait(20000));
    }

    QStringList shownNames() const
    {
        QStringList out;
        for (const auto &entry : dark->State().ShownFiles()) {
            // Names are taken in the order the browsing state holds the shown files.
            out.append(entry.Info->FileName);
        }
        return out;
    }

    vimbrel::test::TempCatalogue catalogue;
    QString root;
    std::unique_ptr<TfrmSplash> splash;
    std::unique_ptr<TfrmSelectBase> selectBase;
    std::unique_ptr<TfrmDark> dark;
};
