/*
 * Gives an SQLite connection, its prepared statements and a transaction owners that release them
 * on destruction. Statements borrow the connection's handle, so it must outlive them; each is
 * bound, stepped while it has rows, and reset before it is bound again. DbError builds a failure
 * from what the connection remembers of its last call, so it runs before any other call can
 * replace that. A transaction sends its BEGIN, COMMIT and ROLLBACK through the database's Exec.
 */
#include "inventory/SqliteDatabase.h"

#include <sqlite3.h>

#include <utility>

namespace norvane {

namespace {

Error DbError(sqlite3* db, const std::string& what) {
  if (db == nullptr) return MakeError(ErrorCode::kInventory, what, "out of memory");
  // For a failure of the file itself the system's reason is kept too (a full
  // disk, a read-only file system); for others the last system error is stale.
  const int kind = sqlite3_extended_errcode(db) & 0xff;
  // The low byte is the primary code, so every finer I/O error matches too: SQLITE_IOERR_READ is
  // 266, and 266 & 0xff is 10, SQLITE_IOERR.
  const bool fileFailed = kind == SQLITE_IOERR || kind == SQLITE_FULL || kind == SQLITE_CANTOPEN;
  return SystemError(ErrorCode::kInventory, what, fileFailed ? sqlite3_system_errno(db) : 0, sqlite3_errmsg(db));
}

}  // namespace

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_statement); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(other.m_db), m_statement(std::exchange(other.m_statement, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  // Without this test a move onto itself would finalize the statement and then keep the dangling
  // pointer.
  if (this != &other) {
    sqlite3_finalize(m_statement);
    m_db = other.m_db;
    m_statement = std::exchange(other.m_statement, nullptr);
  }
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(m_statement, index, value);
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT has SQLite copy the text now, so the view may end before the statement is
  // stepped.
  sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Result<bool> SqliteStatement::Step() {
  const int step = sqlite3_step(m_statement);
  if (step == SQLITE_ROW) return true;
  if (step == SQLITE_DONE) return false;
  return DbError(m_db, "The inventory cannot be read or written");
}

Status SqliteStatement::Run() {
  for (;;) {
    const Result<bool> row = Step();
    if (!row) {
      // The error was already built inside Step; the reset leaves the statement ready to bind
      // again after a failure too.
      Reset();
      return row.GetError();
    }
    if (!*row) break;
  }
  Reset();
  return {};
}

void SqliteStatement::Reset() {
  sqlite3_reset(m_statement);
  // A reset alone keeps the old values; cleared, a parameter not bound for the next run is NULL
  // rather than left over from this one.
  sqlite3_clear_bindings(m_statement);
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(m_statement, column); }

std::string SqliteStatement::Text(int column) const {
  // The text is fetched before its byte count, since fetching may convert the value and change its
  // length. A NULL column comes back as an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
  return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                         : std::string();
}

namespace {

// A path as an SQLite URI ("file:" and the path with '%', '?' and '#' escaped).
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    // Left bare, '?' would begin the URI's parameters and '#' its fragment: "a?b" becomes
    // "file:a%3Fb".
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xf];
    } else {
      uri += c;
    }
  }
  return uri;
}

}  // namespace

Result<SqliteDatabase> SqliteDatabase::OpenWith(const std::string& name, int flags, int busyMs) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed, so
    // the error is taken from it first.
    Error error = DbError(db, "The inventory cannot be opened");
    sqlite3_close(db);
    return error;
  }
  sqlite3_busy_timeout(db, busyMs);
  sqlite3_extended_result_codes(db, 1);
  return SqliteDatabase(db);
}

Result<SqliteDatabase> SqliteDatabase::Open(const std::string& path, bool create, int busyMs) {
  return OpenWith(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), busyMs);
}

Result<SqliteDatabase> SqliteDatabase::OpenReadOnly(const std::string& path, bool immutable, int busyMs) {
  return OpenWith(FileUri(path) + (immutable ? "?mode=ro&immutable=1" : "?mode=ro"),
                  SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, busyMs);
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(m_db); }

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
  if (this != &other) {
    sqlite3_close(m_db);
    m_db = std::exchange(other.m_db, nullptr);
  }
  return *this;
}

Status SqliteDatabase::Exec(const char* sql) {
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return DbError(m_db, "The inventory cannot be read or written");
  }
  return {};
}

Result<SqliteStatement> SqliteDatabase::Prepare(std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    return DbError(m_db, "The inventory cannot be read");
  }
  return SqliteStatement(m_db, statement);
}

Result<std::int64_t> SqliteDatabase::QueryInt(const char* sql) {
  // Only the first row is read; no row gives 0, the same as a stored 0 or NULL.
  Result<SqliteStatement> statement = Prepare(sql);
  if (!statement) return statement.GetError();
  const Result<bool> row = statement->Step();
  if (!row) return row.GetError();
  return *row ? statement->Int(0) : 0;
}

Result<std::string> SqliteDatabase::QueryText(const char* sql) {
  Result<SqliteStatement> statement = Prepare(sql);
  if (!statement) return statement.GetError();
  const Result<bool> row = statement->Step();
  if (!row) return row.GetError();
  return *row ? statement->Text(0) : std::string();
}

int SqliteDatabase::RowsChanged() const { return sqlite3_changes(m_db); }

bool SqliteDatabase::Busy() const {
  // Valid only until the next call on this connection. The mask folds finer codes in:
  // SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
  const int kind = m_db != nullptr ? sqlite3_extended_errcode(m_db) & 0xff : SQLITE_OK;
  return kind == SQLITE_BUSY || kind == SQLITE_LOCKED;
}

bool SqliteDatabase::ReadOnly() const { return sqlite3_db_readonly(m_db, "main") == 1; }

std::string SqliteDatabase::LastError() const { return m_db != nullptr ? sqlite3_errmsg(m_db) : ""; }

namespace {

const char* BeginFor(SqliteTransaction::Lock lock) {
  switch (lock) {
    case SqliteTransaction::Lock::kDeferred: return "BEGIN DEFERRED";
    case SqliteTransaction::Lock::kImmediate: return "BEGIN IMMEDIATE";
    case SqliteTransaction::Lock::kExclusive: return "BEGIN EXCLUSIVE";
  }
  return "BEGIN IMMEDIATE";
}

}  // namespace

SqliteTransaction::SqliteTransaction(SqliteDatabase& db, Lock lock) : m_db(db), m_begun(db.Exec(BeginFor(lock))) {
  // Stays false when BEGIN failed, for instance inside a transaction already open, so the
  // destructor does not roll back one that is not its own.
  m_open = m_begun.Ok();
}

SqliteTransaction::~SqliteTransaction() {
  if (m_open) (void)m_db.Exec("ROLLBACK");
}

Status SqliteTransaction::Commit() {
  // Gives the error of a BEGIN that failed, and success when called again after a commit that
  // succeeded.
  if (!m_open) return m_begun;
  Status committed = m_db.Exec("COMMIT");
  // After a failed COMMIT it stays open, so the caller may try again or let the destructor roll
  // back.
  if (committed) m_open = false;
  return committed;
}

}  // namespace norvane
