#pragma once

namespace vimbrel::db {
class Connection;
}

// Rows the catalogue may hold before its index statistics are worth keeping up to date.
constexpr long long kIndexStatisticsMinRows = 1000;

// Recomputes the statistics of every index of the catalogue once its tables have grown past twice their size at
// the last recomputation (and past kIndexStatisticsMinRows), then remembers that size in GEN_INDEX_STATISTICS. The
// size is the sum of the id generators: a few cheap reads, never a count of a table; a recomputation reads each
// index once, never the tables. Does nothing inside a unit of work or without GEN_INDEX_STATISTICS; a user who may
// not recompute statistics gets a warning in the log. The caller holds DatabaseLock.
void RefreshStaleIndexStatistics(vimbrel::db::Connection &connection);
