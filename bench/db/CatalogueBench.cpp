// Catalogue speed on a real catalogue file made from the built template, in a temporary folder:
//   build/<preset>/bench/vimbrel_bench_db
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "platform/db/DatabaseLock.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFiles = 10'000;

// A fresh upgraded catalogue, open as dmDark, removed at the end.
class Catalogue {
public:
    Catalogue()
    {
        const QString path = m_folder.path() + QStringLiteral("/Base.fdb");
        QFile::copy(QStringLiteral(VIMBREL_TEMPLATE), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_module = std::make_unique<TdmDark>(path);
        ClearCatalogueState();
        m_folderId = GetCatalogID(QStringLiteral("/home/ann/Photos/2024/"));
    }

    std::int32_t folderId() const { return m_folderId; }

    static TImageFileInfo record(std::int32_t folder, int i)
    {
        TImageFileInfo info;
        info.FileName = QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        info.TypeName = QStringLiteral("JPG");
        info.CatalogID = folder;
        info.Width = 6000;
        info.Height = 4000;
        info.FileDate = 45000.5 + i / 86400.0;
        info.FileSize = 8'000'000 + i;
        return info;
    }

    void fill(int count)
    {
        vimbrel::db::Transaction unit(dmDark->zCon);
        for (int i = 0; i < count; ++i) {
            TImageFileInfo info = record(m_folderId, i);
            AddFileRecord(&info);
        }
        unit.commit();
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TdmDark> m_module;
    std::int32_t m_folderId = 0;
};

// A whole folder inserted in one unit of work, as the folder reader does.
void InsertFolderInOneTransaction(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Catalogue catalogue;
        state.ResumeTiming();
        catalogue.fill(kFiles);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(InsertFolderInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each insert committed on its own, for comparison.
void InsertOneCommitEach(benchmark::State &state)
{
    Catalogue catalogue;
    int i = 0;
    for (auto _ : state) {
        TImageFileInfo info = Catalogue::record(catalogue.folderId(), i++);
        AddFileRecord(&info);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InsertOneCommitEach)->Unit(benchmark::kMicrosecond)->Iterations(500);

// All rows of a folder read back by position, as the folder reader loads them.
void LoadFolder(benchmark::State &state)
{
    Catalogue catalogue;
    catalogue.fill(kFiles);
    for (auto _ : state) {
        vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
        auto &q = dmDark->zMyQuery;
        q.close();
        q.setSql(QStringLiteral("SELECT * FROM FILES WHERE CATALOGID = :CatalogID"));
        q.setInteger(QStringLiteral("CatalogID"), catalogue.folderId());
        q.open();
        int rows = 0;
        for (; !q.eof(); q.next()) {
            TImageFileInfo info;
            ReadFileRow(q, &info);
            ++rows;
        }
        q.close();
        if (rows != kFiles) {
            state.SkipWithError("wrong row count");
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(LoadFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

// One file looked up by name and folder, 10,000 times.
void LoadOneByName(benchmark::State &state)
{
    Catalogue catalogue;
    catalogue.fill(kFiles);
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            TImageFileInfo info;
            info.FileName = QStringLiteral("IMG_%1.JPG").arg((i * 7919) % kFiles, 5, 10, QLatin1Char('0'));
            info.CatalogID = catalogue.folderId();
            if (!LoadFileRecord(&info)) {
                state.SkipWithError("row not found");
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(LoadOneByName)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
