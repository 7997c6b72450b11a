#pragma once
// Fetches a statement's next bulk blocks from the back end on a thread of its own,
// into the free slots of the statement's ring, while the session thread encodes and
// sends the blocks already fetched. The reader touches the statement only between
// start() and stop(); the session stops it before any other request, so the back end
// never sees two calls on a connection at once.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ExecSession.h"

namespace qn::exec {

class BulkReader {
 public:
  // Without a thread, start() fetches one block in place (deterministic, for fuzzing).
  explicit BulkReader(bool threaded);
  ~BulkReader();
  BulkReader(const BulkReader&) = delete;
  BulkReader& operator=(const BulkReader&) = delete;

  // Fills free slots of s while its blocks are full. Its bulk arrays must be active.
  void start(Statement& s);
  // Returns once no fetch runs; slots already filled stay filled.
  void stop();
  bool reading(const Statement& s);
  // Waits until the slot `next` of s is filled; false when nobody will fill it.
  bool waitNext(Statement& s);
  // The session is done with the slot `next` of s: it goes back to the reader.
  void release(Statement& s);
  // From any thread: makes a fetch in progress return soon.
  void cancel();

 private:
  bool canFill(const Statement& s) const;
  void run();
  void fetchNext(std::unique_lock<std::mutex>& lock, Statement& s);

  std::mutex mutex_;
  std::condition_variable changed_;
  Statement* job_ = nullptr;
  SQLHSTMT fetching_ = SQL_NULL_HSTMT;
  bool quit_ = false;
  bool threaded_;
  std::thread thread_;
};

}  // namespace qn::exec
