// Thumbnail decodes that hold a whole picture share a memory budget.
#include "platform/imaging/DecodeBudget.h"
#include "platform/imaging/Imaging.h"
#include "support/PictureBuilder.h"
#include "support/TestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using vimbrel::imaging::DecodeBudget;

TEST(DecodeBudget, WholePictureDecodesForThumbnailsStayWithinTheLimitTogether)
{
    DecodeBudget &budget = DecodeBudget::instance();
    const std::int64_t previous = budget.limit();
    // Each BMP below is 12 MB decoded: two would not fit, so they take turns.
    budget.setLimit(20 * 1024 * 1024);
    const QString folder = vimbrel::test::makeTempFolder(QStringLiteral("budget")) + QLatin1Char('/');
    QImage picture(2000, 1500, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    std::vector<QString> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(folder + QStringLiteral("big%1.bmp").arg(i));
        ASSERT_TRUE(vimbrel::imaging::save(paths.back(), picture));
    }
    budget.resetPeak();
    std::vector<QImage> thumbnails(paths.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < paths.size(); ++i) {
        threads.emplace_back([&, i] { thumbnails[i] = vimbrel::imaging::loadThumbnail(paths[i], 100); });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(budget.peakHeld(), 2000 * 1500 * 4);
    EXPECT_EQ(budget.held(), 0);
    for (const QImage &thumbnail : thumbnails) {
        EXPECT_EQ(thumbnail.size(), QSize(100, 75));
    }

    // One decode always goes, however big; small ones are not counted.
    budget.setLimit(1);
    {
        const DecodeBudget::Ticket big = budget.acquire(64 * 1024 * 1024);
        EXPECT_EQ(budget.held(), 64 * 1024 * 1024);
        const DecodeBudget::Ticket small = budget.acquire(DecodeBudget::kSmallDecode - 1);
        EXPECT_EQ(budget.held(), 64 * 1024 * 1024);
    }
    EXPECT_EQ(budget.held(), 0);
    budget.setLimit(previous);
}
