#pragma once

#include "models/study_stats.h"

class DatabaseService;

/// The reads behind the statistics: the study log by local day, the streaks, the review schedule's
/// coming due counts and each subject's progress, all in one snapshot of the store.
namespace StudyStatsReader {
/// Everything, the subjects in the order of their ids. `query.days` outside 1 to
/// StudyStats::kMaxDays is taken as the nearest end. Each read throws StoreError.
StudyStats read(DatabaseService &store, const StudyStatsQuery &query = {});
/// read() without the subjects: the days, the streaks and the forecast.
StudyStats readOverview(DatabaseService &store, const StudyStatsQuery &query = {});
/// The subjects of `subjectIds` that exist, in that order (at most a few hundred at a time).
QList<SubjectStudyStats> readSubjects(DatabaseService &store, const QList<qint64> &subjectIds);
} // namespace StudyStatsReader
