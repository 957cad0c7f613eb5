#pragma once

#include "core/async/WorkerResult.h"

namespace tandrel::db {

// The outcome of one job of the database worker. The job is queued when the future is made,
// so statements run in call order whether or when the caller awaits.
template <class T>
using DbFuture = WorkerResult<T>;

} // namespace tandrel::db
