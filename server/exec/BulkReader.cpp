/*
 * Runs the bulk fetches of one statement at a time, either on a worker thread or inline in
 * start(). job_ names the statement being served and fetching_ the handle inside a back-end call.
 * Both change only under mutex_, and each change is signalled on changed_ so start(), stop() and
 * waitNext() can wait for it.
 */
#include "BulkReader.h"

#include <new>

namespace qn::exec {

BulkReader::BulkReader(bool threaded) : threaded_(threaded) {
  if (threaded_) thread_ = std::thread([this] { run(); });
}

BulkReader::~BulkReader() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    job_ = nullptr;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool BulkReader::canFill(const Statement& s) const {
  const auto& a = s.bulkArray;
  return a.active && a.more && a.filled < a.slots.size();
}

// Called with the lock held; fetches without it.
void BulkReader::fetchNext(std::unique_lock<std::mutex>& lock, Statement& s) {
  auto& a = s.bulkArray;
  // Slots form a ring, so the first free one is next+filled modulo size; with 4 slots, next 3 and
  // filled 2 that is slot 1.
  const size_t slot = (a.next + a.filled) % a.slots.size();
  fetching_ = s.h();
  // The lock is dropped during the fetch so the session can use filled slots and cancel() can
  // reach fetching_.
  lock.unlock();
  try {
    fetchIntoSlot(s, slot);
  } catch (const std::bad_alloc&) {
    a.slots[slot].code = SQL_ERROR;  // dropped by the session, which fetches again
    // more=false stops further fills of this statement after a failed allocation.
    a.more = false;
  }
  lock.lock();
  fetching_ = SQL_NULL_HSTMT;
  ++a.filled;
}

void BulkReader::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Sleeps until told to quit or until the job has a free slot to fill.
    changed_.wait(lock, [this] { return quit_ || (job_ && canFill(*job_)); });
    if (quit_) return;
    fetchNext(lock, *job_);
    changed_.notify_all();
  }
}

void BulkReader::start(Statement& s) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!threaded_) {
    if (canFill(s)) fetchNext(lock, s);
    return;
  }
  // Switching to another statement waits until no fetch runs, so the previous statement's fetch
  // has ended first.
  if (job_ != &s) changed_.wait(lock, [this] { return fetching_ == SQL_NULL_HSTMT; });
  job_ = &s;
  changed_.notify_all();
}

void BulkReader::stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  job_ = nullptr;
  changed_.wait(lock, [this] { return fetching_ == SQL_NULL_HSTMT; });
}

bool BulkReader::reading(const Statement& s) {
  std::lock_guard<std::mutex> lock(mutex_);
  return job_ == &s;
}

bool BulkReader::waitNext(Statement& s) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto& a = s.bulkArray;
  changed_.wait(lock, [&] {
    // Also wakes when the reader was stopped or moved on, or when nothing more can be filled and
    // no fetch is under way.
    return a.filled > 0 || job_ != &s || (!canFill(s) && fetching_ == SQL_NULL_HSTMT);
  });
  return a.filled > 0;
}

void BulkReader::release(Statement& s) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& a = s.bulkArray;
    if (a.filled == 0) return;
    a.next = (a.next + 1) % a.slots.size();
    --a.filled;
  }
  changed_.notify_all();
}

void BulkReader::cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fetching_ != SQL_NULL_HSTMT) SQLCancel(fetching_);
}

}  // namespace qn::exec
