#include "platform/recorddb.h"

#include <cmath>

#include "platform/gbk.h"
#include "platform/record_rows.h"
#include "platform/recorddb_checks.h"
#include "platform/runtime.h"
#include "platform/threads.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

// ---- file format ----
//
// One SQLite file: table "records" holds one row per record, ordered by "_ord" (the rowid,
// so appends land at the end), with a "_deleted" flag and one column per field, named after
// the field. Table "fields" keeps the descriptions so the types survive reopening.
// application_id and user_version mark the file as ours.
constexpr int kApplicationId = 0x574c4f47; // "WLOG"
constexpr int kFormatVersion = 1;

// Cipher settings, pinned rather than left to the library's defaults, so that a SQLCipher
// whose defaults moved on (4.x: 4096-byte pages, 256000 iterations, SHA512) still opens
// the file with "PRAGMA cipher_compatibility = 3" or with these values plus
// cipher_hmac_algorithm = HMAC_SHA1 and cipher_kdf_algorithm = PBKDF2_HMAC_SHA1:
// AES-256-CBC, 1024-byte pages, PBKDF2-HMAC-SHA1 with 64000 iterations for the key,
// 2 for the HMAC key, HMAC-SHA1 on every page. The key is the password's UTF-8 bytes.
struct CipherSetting
{
    const char *name;
    const char *value;
};
constexpr CipherSetting kCipherSettings[] = {
    {"cipher_page_size", "1024"},
    {"kdf_iter", "64000"},
    {"fast_kdf_iter", "2"},
    {"cipher_use_hmac", "ON"},
};
constexpr qint64 kCipherPageSize = 1024;

// ---- errors ----

struct ErrorState
{
    DatabaseError code = DatabaseError::None;
    QString text;
};
thread_local ErrorState tError;

QString DefaultText(DatabaseError code)
{
    switch (code) {
    case DatabaseError::None: return {};
    case DatabaseError::NoDatabase: return u"没有打开的数据库"_s;
    case DatabaseError::NoCurrentRecord: return u"没有当前记录"_s;
    case DatabaseError::FileMissing: return u"数据库文件不存在"_s;
    case DatabaseError::FileExists: return u"数据库文件已存在"_s;
    case DatabaseError::NotAFile: return u"数据库文件不是普通文件"_s;
    case DatabaseError::AlreadyOpen: return u"数据库已经打开"_s;
    case DatabaseError::WrongPassword: return u"数据库密码不正确"_s;
    case DatabaseError::NotProtected: return u"数据库没有设置密码"_s;
    case DatabaseError::Damaged: return u"数据库文件已损坏"_s;
    case DatabaseError::CannotWrite: return u"无法写入数据库文件"_s;
    case DatabaseError::NoSuchField: return u"没有这个字段"_s;
    case DatabaseError::InvalidValue: return u"字段值无效"_s;
    case DatabaseError::Failed: return u"数据库操作失败"_s;
    }
    return u"数据库操作失败"_s;
}

const QString kFolderNotWritable = u"无法写入数据库文件夹"_s;
const QString kFolderMissing = u"数据库文件夹不存在"_s;
const QString kDiskFull = u"磁盘空间不足"_s;

bool Fail(DatabaseError code, const QString &text = {})
{
    tError.code = code;
    tError.text = text.isEmpty() ? DefaultText(code) : text;
    return false;
}

bool Succeed()
{
    tError.code = DatabaseError::None;
    tError.text.clear();
    return true;
}

// Never passes on SQLite's own message: it is English and could name internals.
ErrorState FromSqlite(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {DatabaseError::Damaged, DefaultText(DatabaseError::Damaged)};
    case SQLITE_FULL:
        return {DatabaseError::CannotWrite, kDiskFull};
    case SQLITE_IOERR: // also a file past the size the system allows it
        return {DatabaseError::Failed, u"读写数据库文件出错"_s};
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return {DatabaseError::CannotWrite, DefaultText(DatabaseError::CannotWrite)};
    default:
        return {DatabaseError::Failed, DefaultText(DatabaseError::Failed)};
    }
}

bool FailSqlite(int rc)
{
    const ErrorState e = FromSqlite(rc);
    return Fail(e.code, e.text);
}

// ---- SQLite handles ----

struct ConnectionCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer
{
    void operator()(sqlite3_stmt *st) const { sqlite3_finalize(st); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

QString Quoted(const QString &identifier)
{
    QString out = identifier;
    out.replace(u'"', u"\"\""_s);
    return u'"' + out + u'"';
}

int Prepare(sqlite3 *db, const QString &sql, Statement &out)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr);
    out.reset(st);
    return rc;
}

// Runs a statement that needs no parameters to the end.
int Exec(sqlite3 *db, const QString &sql)
{
    Statement st;
    int rc = Prepare(db, sql, st);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// First column of the first row as text (pragmas, counts).
int QueryText(sqlite3 *db, const QString &sql, QString &out)
{
    Statement st;
    int rc = Prepare(db, sql, st);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int BindText(sqlite3_stmt *st, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text64(st, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

int BindBlob(sqlite3_stmt *st, int index, const QByteArray &bytes)
{
    return sqlite3_bind_blob64(st, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                               SQLITE_TRANSIENT);
}

// Steps a statement that returns no rows, then makes it ready for reuse.
int StepDone(sqlite3_stmt *st)
{
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// ---- files ----

QByteArray Encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool FolderWritable(const QString &folder)
{
    return ::access(Encoded(folder).constData(), W_OK | X_OK) == 0;
}

bool SyncPath(const QString &path, bool directory)
{
    const int fd = ::open(Encoded(path).constData(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// An empty, exclusively created file beside target, for building a replacement in.
QString MakeTempBeside(const QString &target)
{
    const QFileInfo info(target);
    QByteArray pattern = Encoded(info.absolutePath() + u"/."_s + info.fileName() + u".XXXXXX"_s);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return QFile::decodeName(pattern);
}

void RemoveFile(const QString &path)
{
    ::unlink(Encoded(path).constData());
}

// Moves from onto to, failing with EEXIST rather than replacing an existing file.
int RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray src = Encoded(from);
    const QByteArray dst = Encoded(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // File systems without RENAME_NOREPLACE: link() refuses an existing name as well.
    if (::link(src.constData(), dst.constData()) != 0)
        return errno;
    ::unlink(src.constData());
    return 0;
}

struct FileId
{
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId &) const = default;
};

std::optional<FileId> IdOf(const QString &path)
{
    struct stat st {};
    if (::stat(Encoded(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// ---- opening a file ----

bool ValidType(int type)
{
    return type == FieldInteger || type == FieldText || type == FieldMemo;
}

bool ReservedName(const QString &name)
{
    return name.compare(u"_ord"_s, Qt::CaseInsensitive) == 0 || name.compare(u"_deleted"_s, Qt::CaseInsensitive) == 0;
}

void ApplyCipherSettings(sqlite3 *db, const char *schema)
{
    for (const CipherSetting &s : kCipherSettings) {
        const QString sql = u"PRAGMA %1%2 = %3"_s
                                .arg(QLatin1String(schema), QLatin1String(s.name), QLatin1String(s.value));
        Exec(db, sql);
    }
}

struct Opened
{
    Connection conn;
    QVector<FieldDesc> fields;
};

// Opens an existing file and proves it whole and keyed right before anyone reads from it.
// Only reads: a refused file is left exactly as it was.
std::optional<Opened> OpenFile(const QString &path, const std::optional<QString> &password, ErrorState &err,
                               bool readEveryPage = true)
{
    auto fail = [&err](DatabaseError code, const QString &text = {}) -> std::optional<Opened> {
        err = {code, text.isEmpty() ? DefaultText(code) : text};
        return std::nullopt;
    };
    auto failSqlite = [&err](int rc) -> std::optional<Opened> {
        err = FromSqlite(rc);
        return std::nullopt;
    };

    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return fail(DatabaseError::Failed);
    const QByteArray header = probe.read(16);
    const qint64 size = probe.size();
    probe.close();

    // An empty file is no database at all, with or without a password.
    if (size == 0)
        return fail(DatabaseError::Damaged);
    // An encrypted file has no plain header; it is a whole number of cipher pages.
    const bool plain = header == QByteArray("SQLite format 3\0", 16);
    const bool pageShaped = size >= kCipherPageSize && size % kCipherPageSize == 0;
    if (plain && password)
        return fail(DatabaseError::NotProtected);
    if (!plain && !pageShaped)
        return fail(DatabaseError::Damaged);
    if (!plain && !password)
        return fail(DatabaseError::WrongPassword);

    sqlite3 *raw = nullptr;
    int rc = sqlite3_open_v2(Encoded(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Opened result;
    result.conn.reset(raw);
    if (rc != SQLITE_OK)
        return failSqlite(rc);
    sqlite3_busy_timeout(raw, 5000);

    if (password) {
        const QByteArray key = password->toUtf8();
        if (sqlite3_key(raw, key.constData(), int(key.size())) != SQLITE_OK)
            return fail(DatabaseError::Failed);
        ApplyCipherSettings(raw, "");
    }

    // The key is only tried at the first read of a page.
    QString answer;
    rc = QueryText(raw, u"SELECT count(*) FROM sqlite_master"_s, answer);
    if ((rc & 0xff) == SQLITE_NOTADB)
        return fail(password && !HasZeroPage(path, kCipherPageSize) ? DatabaseError::WrongPassword
                                                                     : DatabaseError::Damaged);
    if (rc != SQLITE_OK)
        return failSqlite(rc);
    // Checked only now: the read above has rolled back what a killed writer left half done.
    if (readEveryPage && password && HasZeroPage(path, kCipherPageSize))
        return fail(DatabaseError::Damaged);

    // Past this point the key is right: any further fault but a busy or full disk is damage.
    auto failChecked = [&err](int code) -> std::optional<Opened> {
        const int primary = code & 0xff;
        err = FromSqlite(code);
        if (err.code != DatabaseError::CannotWrite && primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
            err = {DatabaseError::Damaged, DefaultText(DatabaseError::Damaged)};
        return std::nullopt;
    };
    if (readEveryPage) {
        rc = QueryText(raw, u"PRAGMA quick_check(1)"_s, answer);
        if (rc != SQLITE_OK)
            return failChecked(rc);
        if (answer != QLatin1String("ok"))
            return fail(DatabaseError::Damaged);
    }
    if (QueryText(raw, u"PRAGMA application_id"_s, answer) != SQLITE_OK
        || answer.toInt() != kApplicationId)
        return fail(DatabaseError::Damaged);
    if (QueryText(raw, u"PRAGMA user_version"_s, answer) != SQLITE_OK
        || answer.toInt() != kFormatVersion)
        return fail(DatabaseError::Damaged);

    // A committed change survives the process dying: rollback journal, synced on commit.
    // Temporary tables stay in memory so nothing decrypted reaches a temporary file.
    // Walks and lookups are answered from the rows held in memory, so the page cache serves
    // only memo reads and changes: 2 MiB, whatever the size of the book.
    if (QueryText(raw, u"PRAGMA journal_mode = DELETE"_s, answer) != SQLITE_OK
        || answer.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0
        || Exec(raw, u"PRAGMA synchronous = FULL"_s) != SQLITE_OK
        || Exec(raw, u"PRAGMA temp_store = MEMORY"_s) != SQLITE_OK
        || Exec(raw, u"PRAGMA cache_size = -2048"_s) != SQLITE_OK)
        return fail(DatabaseError::Failed);

    Statement st;
    if (Prepare(raw, u"SELECT name, type, maxlen FROM fields ORDER BY pos"_s, st) != SQLITE_OK)
        return fail(DatabaseError::Damaged);
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        FieldDesc f;
        f.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
        f.type = sqlite3_column_int(st.get(), 1);
        f.maxTextLength = sqlite3_column_int(st.get(), 2);
        if (!ValidType(f.type) || f.name.isEmpty())
            return fail(DatabaseError::Damaged);
        result.fields.append(f);
    }
    if (rc != SQLITE_DONE || result.fields.isEmpty())
        return fail(DatabaseError::Damaged);

    QStringList columns{u"\"_ord\""_s, u"\"_deleted\""_s};
    for (const FieldDesc &f : std::as_const(result.fields))
        columns.append(Quoted(f.name));
    if (Prepare(raw, u"SELECT "_s + columns.join(u", "_s) + u" FROM records LIMIT 0"_s, st) != SQLITE_OK)
        return fail(DatabaseError::Damaged);
    return result;
}

// ---- an open database ----

struct Database
{
    QString file;
    QString alias;
    FileId id;
    Connection conn;
    QVector<FieldDesc> fields;
    // The position in the rows (== their count: past the end).
    size_t pos = 0;
    bool rowsLoaded = false;
    // While the whole file is still being read through for damage on another thread, its
    // verdict to come; then the damage found, if any.
    std::shared_future<ErrorState> verdict;
    ErrorState damage;
    RecordRows held{[this](const QString &text) { return NumberOf(text); }};

    std::vector<Statement> reads;  // per field, prepared on first use
    std::vector<Statement> writes; // per field
    Statement insert;
    Statement flag;
    Statement cast;

    Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database() { DropStatements(); }

    void DropStatements()
    {
        reads.clear();
        writes.clear();
        insert.reset();
        flag.reset();
        cast.reset();
        reads.resize(size_t(fields.size()));
        writes.resize(size_t(fields.size()));
    }

    bool HasCurrent() const { return pos < held.size(); }
    sqlite3_int64 CurrentRow() const { return held.rowid(pos); }
    bool Cached(qsizetype field) const { return fields[field].type != FieldMemo; }

    int LoadRows()
    {
        Statement st;
        int rc = Prepare(conn.get(), u"SELECT \"_ord\" FROM records ORDER BY \"_ord\""_s, st);
        if (rc != SQLITE_OK)
            return rc;
        std::vector<qint64> ords;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
            ords.push_back(sqlite3_column_int64(st.get(), 0));
        if (rc != SQLITE_DONE)
            return rc;
        held.SetRowids(std::move(ords));
        rowsLoaded = true;
        return SQLITE_OK;
    }

    // One pass over the table. Repeated texts (weather, reporter, parent) share one copy.
    int EnsureLoaded()
    {
        if (held.HoldsValues())
            return SQLITE_OK;
        const size_t n = size_t(fields.size());
        QStringList columns{u"\"_ord\""_s, u"\"_deleted\""_s};
        for (const FieldDesc &f : std::as_const(fields))
            if (f.type != FieldMemo)
                columns.append(Quoted(f.name));
        Statement st;
        int rc = Prepare(conn.get(), u"SELECT "_s + columns.join(u", "_s) + u" FROM records ORDER BY \"_ord\""_s, st);
        if (rc != SQLITE_OK)
            return rc;
        std::vector<qint64> ords;
        std::vector<std::vector<QString>> t(n);
        std::vector<std::vector<int>> ints(n);
        std::vector<char> flags;
        std::vector<QSet<QString>> pools(n);
        std::vector<int> types;
        for (const FieldDesc &f : std::as_const(fields))
            types.push_back(f.type);
        ords.reserve(held.size());
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            ords.push_back(sqlite3_column_int64(st.get(), 0));
            flags.push_back(sqlite3_column_int64(st.get(), 1) != 0 ? 1 : 0);
            int column = 2;
            for (size_t i = 0; i < n; ++i) {
                const int type = types[i];
                if (type == FieldMemo)
                    continue;
                if (type == FieldInteger) {
                    ints[i].push_back(sqlite3_column_int(st.get(), column++));
                    continue;
                }
                const QString text = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st.get(), column)),
                    sqlite3_column_bytes(st.get(), column));
                ++column;
                auto shared = pools[i].constFind(text);
                if (shared == pools[i].constEnd())
                    shared = pools[i].insert(text);
                t[i].push_back(*shared);
            }
        }
        if (rc != SQLITE_DONE)
            return rc;
        // Only this process changes the file; if it differs anyway, the file wins.
        held.Adopt(std::move(types), std::move(ords), std::move(t), std::move(ints), std::move(flags));
        pos = std::min(pos, held.size());
        // The pass went through every page; later reads need few of them.
        sqlite3_db_release_memory(conn.get());
        return SQLITE_OK;
    }

    // A value as SQLite's CAST(... AS REAL) reads it: a text by its leading number, else 0.
    double NumberOf(const QString &text)
    {
        // Plain whole numbers, nearly every text asked about, need no statement.
        const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
        const qsizetype digits = text.size() - sign;
        bool plain = digits > 0 && digits <= 9;
        for (qsizetype i = sign; plain && i < text.size(); ++i)
            plain = text[i] >= u'0' && text[i] <= u'9';
        if (plain)
            return double(text.toInt());
        if (!cast && Prepare(conn.get(), u"SELECT CAST(?1 AS REAL)"_s, cast) != SQLITE_OK)
            return 0;
        BindText(cast.get(), 1, text);
        const double v = sqlite3_step(cast.get()) == SQLITE_ROW ? sqlite3_column_double(cast.get(), 0) : 0;
        sqlite3_reset(cast.get());
        sqlite3_clear_bindings(cast.get());
        return v;
    }

    // Column names come only from the field descriptions, quoted; values are always bound.
    sqlite3_stmt *Prepared(std::vector<Statement> &cache, size_t field, const QString &pattern)
    {
        if (!cache[field]
            && Prepare(conn.get(), pattern.arg(Quoted(fields[qsizetype(field)].name)), cache[field]) != SQLITE_OK)
            return nullptr;
        return cache[field].get();
    }
    sqlite3_stmt *ReadStatement(size_t field)
    {
        return Prepared(reads, field, u"SELECT %1 FROM records WHERE \"_ord\" = ?1"_s);
    }
    sqlite3_stmt *WriteStatement(size_t field)
    {
        return Prepared(writes, field, u"UPDATE records SET %1 = ?1 WHERE \"_ord\" = ?2"_s);
    }

    sqlite3_stmt *InsertStatement()
    {
        if (!insert) {
            QStringList columns, params;
            for (qsizetype i = 0; i < fields.size(); ++i) {
                columns.append(Quoted(fields[i].name));
                params.append(u'?' + QString::number(i + 1));
            }
            if (Prepare(conn.get(), u"INSERT INTO records ("_s + columns.join(u", "_s) + u") VALUES ("_s
                                        + params.join(u", "_s) + u')', insert) != SQLITE_OK)
                return nullptr;
        }
        return insert.get();
    }

    sqlite3_stmt *FlagStatement()
    {
        if (!flag
            && Prepare(conn.get(), u"UPDATE records SET \"_deleted\" = 1 WHERE \"_ord\" = ?1"_s, flag) != SQLITE_OK)
            return nullptr;
        return flag.get();
    }
};

struct Registry
{
    // In opening order; the last one is current.
    std::vector<std::shared_ptr<Database>> open;
};

std::recursive_mutex &DatabaseMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

Registry &Databases()
{
    static Registry registry;
    return registry;
}

// A reference, so the cursor's steps and reads copy no shared pointer; whoever may close or
// replace a database while holding it takes a copy.
const std::shared_ptr<Database> &Current()
{
    static const std::shared_ptr<Database> none;
    auto &open = Databases().open;
    return open.empty() ? none : open.back();
}

// Whether the database may be used: waits for the verdict of a check still running, and
// loads the rows on first use.
bool Ready(Database &db)
{
    if (db.verdict.valid()) {
        db.damage = db.verdict.get();
        db.verdict = {};
    }
    if (db.damage.code != DatabaseError::None)
        return Fail(db.damage.code, db.damage.text);
    if (!db.rowsLoaded) {
        const int rc = db.LoadRows();
        if (rc != SQLITE_OK)
            return FailSqlite(rc);
        db.pos = std::min(db.pos, db.held.size());
    }
    return true;
}

// The current database when it may be used, else none, with the reason told.
const std::shared_ptr<Database> &Usable()
{
    static const std::shared_ptr<Database> none;
    const auto &db = Current();
    if (!db) {
        Fail(DatabaseError::NoDatabase);
        return none;
    }
    return Ready(*db) ? db : none;
}

std::shared_ptr<Database> ByAlias(const QString &alias)
{
    for (const auto &db : Databases().open)
        if (db->alias == alias)
            return db;
    return nullptr;
}

QString AbsolutePath(const QString &file)
{
    return QFileInfo(NativePath(file)).absoluteFilePath();
}

// The value as the field stores it, or nothing when it cannot be stored there.
std::optional<QVariant> StoredValue(const FieldDesc &field, const QVariant &value)
{
    if (field.type == FieldInteger) {
        if (!value.isValid() || value.isNull())
            return QVariant(0);
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant(0);
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok || n < INT_MIN || n > INT_MAX)
            return std::nullopt;
        return QVariant(int(n));
    }
    if (!value.isValid())
        return QVariant(QString());
    if (!value.canConvert<QString>())
        return std::nullopt;
    const QString text = value.toString();
    if (field.type == FieldText)
        return QVariant(CutToGbkBytes(text, field.maxTextLength));
    return QVariant(text);
}

int BindStored(sqlite3_stmt *st, int index, const QVariant &stored)
{
    if (stored.typeId() == QMetaType::Int)
        return sqlite3_bind_int(st, index, stored.toInt());
    return BindText(st, index, stored.toString());
}

QVariant ReadCurrentField(Database &db, int position)
{
    if (!Ready(db))
        return {};
    if (position < 1 || position > db.fields.size()) {
        Fail(DatabaseError::NoSuchField);
        return {};
    }
    if (!db.HasCurrent()) {
        Fail(DatabaseError::NoCurrentRecord);
        return {};
    }
    const size_t field = size_t(position - 1);
    if (db.Cached(qsizetype(field))) {
        if (const int rc = db.EnsureLoaded(); rc != SQLITE_OK) {
            FailSqlite(rc);
            return {};
        }
        Succeed();
        if (db.fields[qsizetype(field)].type == FieldInteger)
            return db.held.Integer(field, db.pos);
        return db.held.Text(field, db.pos);
    }
    sqlite3_stmt *st = db.ReadStatement(field);
    if (!st) {
        Fail(DatabaseError::Failed);
        return {};
    }
    sqlite3_bind_int64(st, 1, db.CurrentRow());
    const int rc = sqlite3_step(st);
    QVariant out;
    if (rc == SQLITE_ROW) {
        if (db.fields[position - 1].type == FieldInteger)
            out = sqlite3_column_int(st, 0);
        else
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                    sqlite3_column_bytes(st, 0));
    }
    sqlite3_reset(st);
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE)
            Fail(DatabaseError::Damaged);
        else
            FailSqlite(rc);
        return {};
    }
    Succeed();
    return out;
}

bool CheckFields(const QVector<FieldDesc> &fields)
{
    if (fields.isEmpty())
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldDesc &f = fields[i];
        if (f.name.isEmpty() || f.name.contains(QChar(0)) || ReservedName(f.name) || !ValidType(f.type))
            return false;
        if (f.type == FieldText && f.maxTextLength <= 0)
            return false;
        for (qsizetype j = 0; j < i; ++j)
            if (fields[j].name.compare(f.name, Qt::CaseInsensitive) == 0)
                return false;
    }
    return true;
}

int BuildSchema(sqlite3 *db, const QVector<FieldDesc> &fields)
{
    QStringList columns{u"\"_ord\" INTEGER PRIMARY KEY"_s, u"\"_deleted\" INTEGER NOT NULL DEFAULT 0"_s};
    for (const FieldDesc &f : fields)
        columns.append(Quoted(f.name) + (f.type == FieldInteger ? u" INTEGER NOT NULL DEFAULT 0"_s
                                                                : u" TEXT NOT NULL DEFAULT ''"_s));

    int rc = Exec(db, u"BEGIN"_s);
    if (rc == SQLITE_OK)
        rc = Exec(db, u"PRAGMA application_id = %1"_s.arg(kApplicationId));
    if (rc == SQLITE_OK)
        rc = Exec(db, u"PRAGMA user_version = %1"_s.arg(kFormatVersion));
    if (rc == SQLITE_OK)
        rc = Exec(db, QStringLiteral("CREATE TABLE fields (pos INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                                     "type INTEGER NOT NULL, maxlen INTEGER NOT NULL)"));
    if (rc == SQLITE_OK)
        rc = Exec(db, u"CREATE TABLE records ("_s + columns.join(u", "_s) + u')');
    Statement st;
    if (rc == SQLITE_OK)
        rc = Prepare(db, u"INSERT INTO fields (pos, name, type, maxlen) VALUES (?1, ?2, ?3, ?4)"_s, st);
    for (qsizetype i = 0; rc == SQLITE_OK && i < fields.size(); ++i) {
        sqlite3_bind_int(st.get(), 1, int(i + 1));
        BindText(st.get(), 2, fields[i].name);
        sqlite3_bind_int(st.get(), 3, fields[i].type);
        sqlite3_bind_int(st.get(), 4, fields[i].maxTextLength);
        rc = StepDone(st.get());
    }
    st.reset();
    if (rc == SQLITE_OK)
        rc = Exec(db, u"COMMIT"_s);
    else
        Exec(db, u"ROLLBACK"_s);
    return rc;
}

// Writes the current database, encrypted with the password, into the empty file temp.
int ExportEncrypted(sqlite3 *db, const QString &temp, const QString &password)
{
    Statement attach;
    int rc = Prepare(db, u"ATTACH DATABASE ?1 AS rekeyed KEY ?2"_s, attach);
    if (rc != SQLITE_OK)
        return rc;
    BindText(attach.get(), 1, temp);
    BindBlob(attach.get(), 2, password.toUtf8());
    rc = StepDone(attach.get());
    attach.reset();
    if (rc != SQLITE_OK)
        return rc;

    ApplyCipherSettings(db, "rekeyed.");
    rc = Exec(db, u"PRAGMA rekeyed.synchronous = FULL"_s);
    if (rc == SQLITE_OK)
        rc = Exec(db, u"SELECT sqlcipher_export('rekeyed')"_s);
    if (rc == SQLITE_OK)
        rc = Exec(db, u"PRAGMA rekeyed.application_id = %1"_s.arg(kApplicationId));
    if (rc == SQLITE_OK)
        rc = Exec(db, u"PRAGMA rekeyed.user_version = %1"_s.arg(kFormatVersion));
    const int detached = Exec(db, u"DETACH DATABASE rekeyed"_s);
    return rc != SQLITE_OK ? rc : detached;
}

} // namespace

// ---- lock ----

RecordDatabaseLock::RecordDatabaseLock()
    : m_lock(DatabaseMutex())
{
}

RecordDatabaseLock::~RecordDatabaseLock() = default;

// ---- opening and closing ----

bool CreateDatabase(const QString &file, const QVector<FieldDesc> &fields, const std::optional<QString> &password)
{
    RecordDatabaseLock lock;
    if (!CheckFields(fields))
        return Fail(DatabaseError::InvalidValue);
    const QString path = AbsolutePath(file);
    const QFileInfo info(path);
    if (!QFileInfo(info.absolutePath()).isDir())
        return Fail(DatabaseError::FileMissing, kFolderMissing);
    if (info.exists() || info.isSymLink())
        return Fail(info.isFile() ? DatabaseError::FileExists : DatabaseError::NotAFile);
    if (!FolderWritable(info.absolutePath()))
        return Fail(DatabaseError::CannotWrite, kFolderNotWritable);
    if (password && password->isEmpty())
        return Fail(DatabaseError::InvalidValue, u"密码不能为空"_s);
    RemoveStrayTemporaries(path);

    // Built under a temporary name and moved into place whole.
    const QString temp = MakeTempBeside(path);
    if (temp.isEmpty())
        return Fail(DatabaseError::CannotWrite, kFolderNotWritable);
    int rc;
    {
        sqlite3 *raw = nullptr;
        rc = sqlite3_open_v2(Encoded(temp).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        Connection conn(raw);
        if (rc == SQLITE_OK && password) {
            // Keyed before the first page is written: no plain byte ever reaches the disk.
            const QByteArray key = password->toUtf8();
            rc = sqlite3_key(raw, key.constData(), int(key.size()));
            if (rc == SQLITE_OK)
                ApplyCipherSettings(raw, "");
        }
        if (rc == SQLITE_OK)
            rc = Exec(raw, u"PRAGMA journal_mode = DELETE"_s);
        if (rc == SQLITE_OK)
            rc = Exec(raw, u"PRAGMA synchronous = FULL"_s);
        if (rc == SQLITE_OK)
            rc = BuildSchema(raw, fields);
    }
    if (rc != SQLITE_OK) {
        RemoveFile(temp);
        const bool invalid = (rc & 0xff) == SQLITE_ERROR; // e.g. names SQLite takes as equal
        return invalid ? Fail(DatabaseError::InvalidValue) : FailSqlite(rc);
    }
    if (!SyncPath(temp, false)) {
        RemoveFile(temp);
        return Fail(DatabaseError::CannotWrite);
    }
    const int err = RenameNoReplace(temp, path);
    if (err != 0) {
        RemoveFile(temp);
        return err == EEXIST ? Fail(DatabaseError::FileExists)
                             : Fail(DatabaseError::CannotWrite, kFolderNotWritable);
    }
    SyncPath(info.absolutePath(), true);
    return Succeed();
}

namespace {

bool Open(const QString &file, const QString &alias, const std::optional<QString> &password,
          std::function<void(const QString &)> *onDamaged)
{
    RecordDatabaseLock lock;
    const QString path = AbsolutePath(file);
    const QFileInfo info(path);
    if (!info.isFile())
        return Fail(info.exists() || info.isSymLink() ? DatabaseError::NotAFile : DatabaseError::FileMissing);
    const std::optional<FileId> id = IdOf(path);
    if (!id)
        return Fail(DatabaseError::FileMissing);
    for (const auto &db : Databases().open)
        if (db->id == *id || db->alias == alias)
            return Fail(DatabaseError::AlreadyOpen);
    // Every change needs a journal beside the file: refuse now rather than at the first write.
    if (!FolderWritable(info.absolutePath()))
        return Fail(DatabaseError::CannotWrite, kFolderNotWritable);
    if (::access(Encoded(path).constData(), R_OK | W_OK) != 0)
        return Fail(DatabaseError::CannotWrite);

    ErrorState err;
    std::optional<Opened> opened = OpenFile(path, password, err, !onDamaged);
    if (!opened)
        return Fail(err.code, err.text);

    auto db = std::make_shared<Database>();
    db->file = path;
    db->alias = alias;
    db->id = *id;
    db->conn = std::move(opened->conn);
    db->fields = opened->fields;
    db->DropStatements();
    db->pos = 0;
    // What a change or a purge frees is zeroed, so no old text lingers in free pages.
    Exec(db->conn.get(), u"PRAGMA secure_delete = ON"_s);
    if (onDamaged) {
        // The same checks again on a connection of its own, this time reading every page.
        auto promise = std::make_shared<std::promise<ErrorState>>();
        db->verdict = promise->get_future().share();
        auto report = std::move(*onDamaged);
        const bool started = StartThread([promise, path, password, report] {
            ErrorState found;
            OpenFile(path, password, found);
            promise->set_value(found);
            if (found.code != DatabaseError::None && report)
                RunOnUiThread([&] { report(found.text); });
        });
        if (!started)
            promise->set_value({DatabaseError::Failed, DefaultText(DatabaseError::Failed)});
    }
    Databases().open.push_back(std::move(db));
    RemoveStrayTemporaries(path);
    return Succeed();
}

} // namespace

bool OpenDatabase(const QString &file, const QString &alias, const std::optional<QString> &password)
{
    return Open(file, alias, password, nullptr);
}

bool OpenDatabaseCheckingLater(const QString &file, const QString &alias, const std::optional<QString> &password,
                               std::function<void(const QString &reason)> onDamaged)
{
    return Open(file, alias, password, &onDamaged);
}

bool SetDatabasePassword(const QString &password)
{
    RecordDatabaseLock lock;
    const auto db = Usable();
    if (!db)
        return false;
    if (password.isEmpty())
        return Fail(DatabaseError::InvalidValue, u"密码不能为空"_s);
    const QString folder = QFileInfo(db->file).absolutePath();
    if (!FolderWritable(folder))
        return Fail(DatabaseError::CannotWrite, kFolderNotWritable);

    // An encrypted copy is written and proven beside the file, then renamed over it: a
    // process that dies on the way leaves the old file whole (and at worst a stray copy).
    const QString temp = MakeTempBeside(db->file);
    if (temp.isEmpty())
        return Fail(DatabaseError::CannotWrite, kFolderNotWritable);
    auto abandon = [&temp](DatabaseError code, const QString &text = {}) {
        RemoveFile(temp);
        return Fail(code, text);
    };

    struct stat original {};
    if (::stat(Encoded(db->file).constData(), &original) == 0)
        ::chmod(Encoded(temp).constData(), original.st_mode & 07777);

    int rc = ExportEncrypted(db->conn.get(), temp, password);
    if (rc != SQLITE_OK) {
        const ErrorState e = FromSqlite(rc);
        return abandon(e.code, e.text);
    }
    {
        ErrorState err;
        std::optional<Opened> check = OpenFile(temp, password, err);
        QString count;
        if (!check || QueryText(check->conn.get(), u"SELECT count(*) FROM records"_s, count) != SQLITE_OK
            || count.toULongLong() != db->held.size())
            return abandon(DatabaseError::Failed);
    }
    if (!SyncPath(temp, false))
        return abandon(DatabaseError::CannotWrite);
    if (::rename(Encoded(temp).constData(), Encoded(db->file).constData()) != 0)
        return abandon(DatabaseError::CannotWrite, kFolderNotWritable);
    SyncPath(folder, true);

    // The file now is the encrypted one; the old connection still points at the old inode.
    const sqlite3_int64 currentRow = db->HasCurrent() ? db->CurrentRow() : -1;
    db->DropStatements();
    db->conn.reset();
    ErrorState err;
    std::optional<Opened> reopened = OpenFile(db->file, password, err);
    const std::optional<FileId> id = IdOf(db->file);
    if (!reopened || !id) {
        auto &open = Databases().open;
        open.erase(std::find(open.begin(), open.end(), db));
        return Fail(DatabaseError::Failed);
    }
    db->conn = std::move(reopened->conn);
    Exec(db->conn.get(), u"PRAGMA secure_delete = ON"_s);
    db->id = *id;
    rc = db->LoadRows();
    if (rc != SQLITE_OK)
        return FailSqlite(rc);
    db->pos = db->held.size();
    for (size_t i = 0; i < db->held.size(); ++i)
        if (db->held.rowid(i) == currentRow)
            db->pos = i;
    return Succeed();
}

bool CloseDatabase(const std::optional<QString> &alias)
{
    RecordDatabaseLock lock;
    auto &open = Databases().open;
    const auto db = alias ? ByAlias(*alias) : Current();
    if (!db)
        return Fail(DatabaseError::NoDatabase);
    open.erase(std::find(open.begin(), open.end(), db));
    return Succeed();
}

void CloseAllDatabases()
{
    RecordDatabaseLock lock;
    Databases().open.clear();
    Succeed();
}

QVector<FieldDesc> DatabaseFields()
{
    RecordDatabaseLock lock;
    const auto db = Current();
    if (!db) {
        Fail(DatabaseError::NoDatabase);
        return {};
    }
    Succeed();
    return db->fields;
}

// ---- cursor ----

bool GoToFirstRecord()
{
    RecordDatabaseLock lock;
    const auto &db = Usable();
    if (!db)
        return false;
    db->pos = 0;
    return db->HasCurrent() ? Succeed() : Fail(DatabaseError::NoCurrentRecord);
}

bool GoToRecord(int oneBased)
{
    RecordDatabaseLock lock;
    const auto &db = Usable();
    if (!db)
        return false;
    if (oneBased < 1 || size_t(oneBased) > db->held.size())
        return Fail(DatabaseError::NoCurrentRecord, u"没有这条记录"_s);
    db->pos = size_t(oneBased - 1);
    return Succeed();
}

bool SkipRecords(int count)
{
    RecordDatabaseLock lock;
    const auto &db = Usable();
    if (!db)
        return false;
    const long long size = static_cast<long long>(db->held.size());
    const long long target = static_cast<long long>(db->pos) + count;
    if (target < 0) {
        db->pos = 0;
        return Fail(DatabaseError::NoCurrentRecord);
    }
    if (target >= size) {
        db->pos = db->held.size();
        return Fail(DatabaseError::NoCurrentRecord);
    }
    db->pos = size_t(target);
    return Succeed();
}

int RecordCount()
{
    RecordDatabaseLock lock;
    const auto &db = Usable();
    if (!db)
        return 0;
    Succeed();
    return int(db->held.size());
}

bool FindRecord(const std::function<bool()> &condition)
{
    RecordDatabaseLock lock;
    const auto db = Usable();
    if (!db)
        return false;
    if (!condition)
        return Fail(DatabaseError::InvalidValue);
    while (db->HasCurrent()) {
        const bool hit = condition();
        // The condition may have closed or replaced the database under us.
        if (Current() != db)
            return Fail(DatabaseError::NoDatabase);
        if (hit && db->HasCurrent())
            return Succeed();
        if (db->HasCurrent())
            ++db->pos;
    }
    return Fail(DatabaseError::NoCurrentRecord, u"没有找到记录"_s);
}

QVariant ReadField(int position)
{
    RecordDatabaseLock lock;
    const auto &db = Current();
    if (!db) {
        Fail(DatabaseError::NoDatabase);
        return {};
    }
    return ReadCurrentField(*db, position);
}

QVariant ReadFieldOfDatabase(int position, const std::optional<QString> &alias)
{
    RecordDatabaseLock lock;
    const auto db = alias ? ByAlias(*alias) : Current();
    if (!db) {
        Fail(DatabaseError::NoDatabase);
        return {};
    }
    return ReadCurrentField(*db, position);
}

bool WidenTextField(const QString &name, int maxTextLength)
{
    RecordDatabaseLock lock;
    const auto db = Usable();
    if (!db)
        return false;
    const auto field = std::find_if(db->fields.begin(), db->fields.end(), [&](const FieldDesc &f) { return f.name == name; });
    if (field == db->fields.end())
        return Fail(DatabaseError::NoSuchField);
    if (field->type != FieldText)
        return Fail(DatabaseError::InvalidValue);
    if (field->maxTextLength >= maxTextLength)
        return Succeed();
    Statement st;
    int rc = Prepare(db->conn.get(), u"UPDATE fields SET maxlen = ?1 WHERE name = ?2"_s, st);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int(st.get(), 1, maxTextLength);
        BindText(st.get(), 2, name);
        rc = StepDone(st.get());
    }
    if (rc != SQLITE_OK)
        return FailSqlite(rc);
    field->maxTextLength = maxTextLength;
    return Succeed();
}

std::optional<qint64> LargestNumberInField(const QString &name)
{
    RecordDatabaseLock lock;
    const auto db = Usable();
    if (!db)
        return {};
    qsizetype field = -1;
    for (qsizetype i = 0; i < db->fields.size(); ++i)
        if (db->fields[i].name == name)
            field = i;
    if (field < 0) {
        Fail(DatabaseError::NoSuchField);
        return {};
    }
    if (!db->Cached(field)) {
        // Memo fields are not held in memory; nobody asks for their largest number.
        Statement st;
        const int rc = Prepare(db->conn.get(), u"SELECT MAX(CAST(%1 AS REAL)) FROM records"_s.arg(Quoted(name)), st);
        if (rc != SQLITE_OK) {
            FailSqlite(rc);
            return {};
        }
        Succeed();
        if (sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_type(st.get(), 0) == SQLITE_NULL)
            return {};
        const double v = sqlite3_column_double(st.get(), 0);
        return std::isnan(v) ? qint64(0) : qint64(std::trunc(std::clamp(v, -9.0e18, 9.0e18)));
    }
    if (const int rc = db->EnsureLoaded(); rc != SQLITE_OK) {
        FailSqlite(rc);
        return {};
    }
    Succeed();
    auto &column = db->held.Numbers(size_t(field));
    if (column.values.empty())
        return {};
    if (!column.largest)
        column.largest = *std::max_element(column.values.begin(), column.values.end());
    const double v = *column.largest;
    if (std::isnan(v))
        return qint64(0);
    return qint64(std::trunc(std::clamp(v, -9.0e18, 9.0e18)));
}

bool FindRecordWithNumber(int position, int value)
{
    RecordDatabaseLock lock;
    const auto db = Usable();
    if (!db)
        return false;
    if (position < 1 || position > db->fields.size() || db->fields[position - 1].type != FieldInteger)
        return Fail(DatabaseError::NoSuchField);
    if (const int rc = db->EnsureLoaded(); rc != SQLITE_OK)
        return FailSqlite(rc);
    const std::optional<size_t> found = db->held.FirstWith(size_t(position - 1), value, db->pos);
    db->pos = found.value_or(db->held.size());
    if (found)
        return Succeed();
    return Fail(DatabaseError::NoCurrentRecord, u"没有找到记录"_s);
}

// ---- changes; each one is its own committed transaction ----

bool WriteField(const QString &name, const QVariant &value)
{
    RecordDatabaseLock lock;
    const auto db = Usable();
    if (!db)
        return false;
    qsizetype field = -1;
    for (qsizetype i = 0; i < db->fields.size(); ++i)
        if (db->fields[i].name == name)
            field = i;
    if (field < 0)
        return Fail(DatabaseError::NoSuchField);
    if (!db->HasCurrent())
        return Fail(DatabaseError::NoCurrentRecord);
    const std::optional<QVariant> stored = StoredValue(db->fields[field], value);
    if (!stored)
        return Fail(DatabaseError::InvalidValue);
    sqlite3_stmt *st = db->WriteStatement(size_t(field));
    if (!st)
        return Fail(DatabaseError::Failed);
    BindStored(st, 1, *stored);
    sqlite3_bind_int64(st, 2, db->CurrentRow());
    const int rc = StepDone(st);
    if (rc != SQLITE_OK)
        return FailSqlite(rc);
    db->held.Write(size_t(field), db->pos, *stored);
    return Succeed();
}

bool AddRecord(const QVariantList &values)
{
    RecordDatabaseLock lock;
    const auto db = Usable();
    if (!db)
        return false;
    if (values.size() > db->fields.size())
        return Fail(DatabaseError::InvalidValue);
    sqlite3_stmt *st = db->InsertStatement();
    if (!st)
        return Fail(DatabaseError::Failed);
    std::vector<QVariant> row;
    row.reserve(size_t(db->fields.size()));
    for (qsizetype i = 0; i < db->fields.size(); ++i) {
        const QVariant value = i < values.size() ? values[i] : QVariant();
        const std::optional<QVariant> stored = StoredValue(db->fields[i], value);
        if (!stored) {
            sqlite3_clear_bindings(st);
            return Fail(DatabaseError::InvalidValue);
        }
        BindStored(st, int(i + 1), *stored);
        row.push_back(*stored);
    }
    const int rc = StepDone(st);
    if (rc != SQLITE_OK)
        return FailSqlite(rc);
    db->held.Append(sqlite3_last_insert_rowid(db->conn.get()), row);
    db->pos = db->held.size() - 1;
    return Succeed();
}

bool DeleteRecord()
{
    RecordDatabaseLock lock;
    const auto db = Usable();
    if (!db)
        return false;
    if (!db->HasCurrent())
        return Fail(DatabaseError::NoCurrentRecord);
    sqlite3_stmt *st = db->FlagStatement();
    if (!st)
        return Fail(DatabaseError::Failed);
    sqlite3_bind_int64(st, 1, db->CurrentRow());
    const int rc = StepDone(st);
    if (rc != SQLITE_OK)
        return FailSqlite(rc);
    db->held.Flag(db->pos);
    return Succeed();
}

bool PurgeDeletedRecords()
{
    RecordDatabaseLock lock;
    const auto db = Usable();
    if (!db)
        return false;
    // One transaction: the purge lands whole or not at all. What the rows held is zeroed in
    // the pages they leave (secure_delete, set at open); those pages are used again by later
    // records rather than given back by a rewrite of the whole file.
    int rc = SQLITE_OK;
    if (db->held.HoldsValues()) {
        // The flagged rows are known: remove them by rowid rather than by a scan of the table.
        // A savepoint, so that a purge inside a RecordCommand commits with it.
        rc = Exec(db->conn.get(), u"SAVEPOINT purge"_s);
        const bool started = rc == SQLITE_OK;
        Statement st;
        if (rc == SQLITE_OK)
            rc = Prepare(db->conn.get(), u"DELETE FROM records WHERE \"_ord\" = ?1"_s, st);
        for (size_t r = 0; rc == SQLITE_OK && r < db->held.size(); ++r)
            if (db->held.Flagged(r)) {
                sqlite3_bind_int64(st.get(), 1, db->held.rowid(r));
                rc = StepDone(st.get());
            }
        st.reset();
        if (rc == SQLITE_OK)
            rc = Exec(db->conn.get(), u"RELEASE purge"_s);
        if (rc != SQLITE_OK && started) {
            Exec(db->conn.get(), u"ROLLBACK TO purge"_s);
            Exec(db->conn.get(), u"RELEASE purge"_s);
        }
    } else {
        rc = Exec(db->conn.get(), u"DELETE FROM records WHERE \"_deleted\" <> 0"_s);
    }
    db->pos = 0;
    if (rc != SQLITE_OK) {
        const int loaded = db->LoadRows();
        return FailSqlite(loaded != SQLITE_OK ? loaded : rc);
    }
    if (db->held.HoldsValues()) {
        db->held.Purge();
        return Succeed();
    }
    rc = db->LoadRows();
    return rc == SQLITE_OK ? Succeed() : FailSqlite(rc);
}

RecordCommand::RecordCommand()
{
    const auto db = Usable();
    if (!db)
        return;
    const int rc = Exec(db->conn.get(), u"BEGIN IMMEDIATE"_s);
    if (rc != SQLITE_OK) {
        FailSqlite(rc);
        return;
    }
    m_begun = true;
    m_fields = db->fields;
    Succeed();
}

RecordCommand::~RecordCommand()
{
    if (!m_begun)
        return;
    const auto db = Current();
    if (!db)
        return;
    // Keeps the reason of the failure that brought us here.
    const ErrorState reason = tError;
    // A failed COMMIT may have rolled back already.
    if (!sqlite3_get_autocommit(db->conn.get()))
        Exec(db->conn.get(), u"ROLLBACK"_s);
    // What is held in memory goes with the changes taken back.
    db->fields = m_fields;
    db->LoadRows();
    db->pos = std::min(db->pos, db->held.size());
    tError = reason;
}

bool RecordCommand::Commit()
{
    if (!m_begun)
        return false;
    const auto db = Current();
    if (!db)
        return Fail(DatabaseError::NoDatabase);
    const int rc = Exec(db->conn.get(), u"COMMIT"_s);
    if (rc != SQLITE_OK)
        return FailSqlite(rc); // the destructor takes the changes back
    m_begun = false;
    return Succeed();
}

QString LastDatabaseError()
{
    return tError.text;
}

DatabaseError LastDatabaseErrorCode()
{
    return tError.code;
}

} // namespace platform
