// The search window over a real catalogue and real folders, its search on a real thread.
#include "catalogue/BaseUnit.h"
#include "core/FileTypes.h"
#include "core/ModalResult.h"
#include "search/ProcessSearch.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Every test gets a fresh file-type table, a temporary catalogue, and folders root, s1, s2 and s3,
// each holding one 8 x 8 JPEG. Requests search only the disk under root.
class ProcessSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileTypes.Clear();
        BuildFileTypes();
        catalogue.open();
        root = vimbrel::test::makeTempFolder(QStringLiteral("window")) + QLatin1Char('/');
        for (const QString &folder : { root, root + "s1/", root + "s2/", root + "s3/" }) {
            QDir().mkpath(folder);
            ASSERT_TRUE(vimbrel::test::writeJpeg(folder + "p.jpg", vimbrel::test::jpegSpec(8, 8)));
        }
        request.Folders = { root };
        request.SearchInDatabase = false;
    }

    // Sorted, so comparisons do not depend on the order in which folders are searched.
    QStringList found()
    {
        QStringList out;
        for (const auto &entry : window.SearchResults()) {
            out.append(entry.Path);
        }
        out.sort();
        return out;
    }

    vimbrel::test::TempCatalogue catalogue;
    QString root;
    TSearchRequest request;
    // Declared before the window, because members are built in order: the lock exists when the
    // window takes its address and outlives the window.
    std::recursive_mutex cacheLock;
    TfrmProcessSearch window { nullptr, &cacheLock };
};

} // namespace

// One ProgressShown per folder, four in all, each paired with the label shown at that moment. The
// count label reads 3 because it is updated as the last folder starts.
TEST_F(ProcessSearch, RunsTheSearchAndClosesItself)
{
    QStringList places;
    QObject::connect(&window, &TfrmProcessSearch::ProgressShown,
        [&](const QString &place, int) { places.append(window.lblInfo1->text() + ' ' + place); });
    EXPECT_EQ(window.Execute(request), mrOk);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(found(), (QStringList { root + "p.jpg", root + "s1/p.jpg", root + "s2/p.jpg", root + "s3/p.jpg" }));
    EXPECT_EQ(places.first(), "Current directory: " + root);
    EXPECT_EQ(places.size(), 4);
    EXPECT_EQ(window.lblInfo2->text(), "ImagesFound: 3") << "the count when the last folder started";
}

// Cancel only asks: the search stops at its next folder, the window closes once it has, and what was found stays.
TEST_F(ProcessSearch, CancelDuringDiskSearch)
{
    // The cancel comes as s2 starts, so s2 and s3 are never searched. The button disables at once,
    // but the window stays open until the search thread stops. The two files found before the
    // cancel remain in the catalogue.
    bool cancel = true;
    QObject::connect(&window, &TfrmProcessSearch::ProgressShown, [&](const QString &place, int) {
        if (cancel && place == root + "s2/") {
            window.btnCancel->click();
            EXPECT_FALSE(window.btnCancel->isEnabled());
            EXPECT_TRUE(window.isVisible()) << "open until the search has stopped";
        }
    });
    EXPECT_EQ(window.Execute(request), mrCancel);
    EXPECT_TRUE(window.Cancelled());
    EXPECT_EQ(found(), (QStringList { root + "p.jpg", root + "s1/p.jpg" }));
    EXPECT_EQ(catalogue.scalar("SELECT COUNT(*) FROM FILES"), 2);

    // The next search starts afresh.
    cancel = false;
    EXPECT_EQ(window.Execute(request), mrOk);
    EXPECT_EQ(found().size(), 4);
}

// Albums and the whole catalogue are told as such.
TEST_F(ProcessSearch, TellsAlbumsAndTheWholeCatalogue)
{
    // An album request reports the album's name once. A request with only people IDs searches the
    // whole catalogue, reported as "All Database".
    QStringList places;
    QObject::connect(&window, &TfrmProcessSearch::ProgressShown,
        [&](const QString &place, int) { places.append(window.lblInfo1->text() + ' ' + place); });
    TSearchRequest albums;
    albums.SearchAlbumIDs = { AddAlbum(QStringLiteral("Trips"), 0) };
    EXPECT_EQ(window.Execute(albums), mrOk);
    EXPECT_EQ(places, QStringList { "Current album: Trips" });
    places.clear();
    TSearchRequest people;
    people.PeopleIDs = { 12345 };
    EXPECT_EQ(window.Execute(people), mrOk);
    ASSERT_FALSE(places.isEmpty());
    EXPECT_EQ(places.first(), "Current album: All Database");
}
