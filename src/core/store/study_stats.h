#pragma once

#include "models/study_stats.h"

class DatabaseService;

/// The reads behind the statistics: the study log by local day, the streaks, the review schedule's
/// coming due counts and each subject's progress, all in one snapshot of the store.
namespace StudyStatsReader {
/// `query.days` outside 1 to StudyStats::kMaxDays is taken as the nearest end. Throws StoreError.
StudyStats read(DatabaseService &store, const StudyStatsQuery &query = {});
} // namespace StudyStatsReader
