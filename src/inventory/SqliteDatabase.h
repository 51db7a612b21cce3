// A small owner of an SQLite database and its prepared statements: every
// value goes in through a bound parameter, never through the SQL text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace norvane {

class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters count from 1, as SQLite's do.
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, std::string_view text);
  // Runs one step: true with a row to read, false when done.
  Result<bool> Step();
  // Runs it to its end, for a statement that returns no rows.
  Status Run();
  // Ready to run again with new parameters.
  void Reset();

  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_statement = nullptr;
};

class SqliteDatabase {
 public:
  // Opens (and with `create`, makes) the database at `path`; waits up to
  // `busyMs` for another program's lock before an operation fails.
  static Result<SqliteDatabase> Open(const std::string& path, bool create, int busyMs);
  // Opens the database at `path` for reading only. `immutable`: the file is
  // read as it stands, without the shared-memory file a WAL database needs
  // beside it (which a read-only file system cannot hold); for a file nothing
  // can write while it is open.
  static Result<SqliteDatabase> OpenReadOnly(const std::string& path, bool immutable, int busyMs);
  SqliteDatabase() = default;
  ~SqliteDatabase();
  SqliteDatabase(SqliteDatabase&& other) noexcept;
  SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // SQL without parameters (schema, pragmas, transactions).
  Status Exec(const char* sql);
  Result<SqliteStatement> Prepare(std::string_view sql);
  // The single integer or text a statement without parameters returns.
  Result<std::int64_t> QueryInt(const char* sql);
  Result<std::string> QueryText(const char* sql);
  // Rows the last INSERT, UPDATE or DELETE changed.
  int RowsChanged() const;
  // Whether the file was opened for reading only: asked to write, SQLite
  // opens a file it may not write for reading without a word.
  bool ReadOnly() const;
  // The last error as the library words it.
  std::string LastError() const;
  // Whether the last operation failed because another connection held the
  // file (SQLITE_BUSY or SQLITE_LOCKED), after any wait SQLite made itself.
  bool Busy() const;

 private:
  explicit SqliteDatabase(sqlite3* db) : m_db(db) {}
  static Result<SqliteDatabase> OpenWith(const std::string& name, int flags, int busyMs);
  sqlite3* m_db = nullptr;
};

// BEGIN IMMEDIATE (or as `lock` says) on construction; ROLLBACK unless
// Commit() succeeded.
class SqliteTransaction {
 public:
  // kDeferred: reads one snapshot, locks nothing until it writes;
  // kImmediate: the write lock at once; kExclusive: no other writer, and in
  // a file not yet in WAL mode no reader either.
  enum class Lock { kDeferred, kImmediate, kExclusive };
  explicit SqliteTransaction(SqliteDatabase& db, Lock lock = Lock::kImmediate);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  const Status& Begun() const { return m_begun; }
  Status Commit();

 private:
  SqliteDatabase& m_db;
  Status m_begun;
  bool m_open = false;
};

}  // namespace norvane
