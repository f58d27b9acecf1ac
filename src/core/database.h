#pragma once

#include "sqldialect.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariantList>
#include <QVariantMap>

class QThread;
class QTimer;
class Session;
// Owner of one connection, to a SQLite file or to a shared PostgreSQL server: the program's single
// one (Qt's default connection name), or a named one beside it.
class Database : public QObject
{
    Q_OBJECT
    // On a server: false from a statement that found the connection gone until the retry in the
    // background has reopened it. Always true on a file.
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged)
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    // Opens the file (finishing or undoing an interrupted restore first) and brings it up to
    // date. Calling it again reopens the connection on whatever file is now at `path`.
    // `path` may instead be a server's postgresql://user[:password]@host[:port]/dbname URL
    // (a socket folder as host percent-encoded or as ?host=/folder).
    bool initialize(const QString &path, const QString &connectionName = QString());
    static bool isServerUrl(const QString &target);
    // Settings of the SQLite library itself, for a program's main() before any connection
    // opens; false when it is too late. `unshared`: no connection is ever used by two threads,
    // so SQLite need not lock each one (a single-threaded tool's promise).
    static bool configureLibrary(bool unshared = false);
    // Sets a QPSQL connection's host, port, user, password and database from such a URL;
    // false when the URL is not one.
    static bool applyServerUrl(QSqlDatabase &db, const QString &url);
    // Brings a file written by any earlier version to the current layout through a connection
    // of its own, exactly as opening it would: missing tables, columns and indexes, the default
    // rows of an empty file, hashed passwords. False when the file cannot be opened or written.
    static bool upgradeFile(const QString &path);

    Q_INVOKABLE QVariantList execQuery(const QString &sql, const QVariantList &params = {});
    // Like execQuery, but each row holds only the named columns: for callers that read a few
    // fields of wide rows, which then need not be copied.
    QVariantList execQueryColumns(
        const QString &sql, const QVariantList &params, const QStringList &columns);
    Q_INVOKABLE bool execNonQuery(const QString &sql, const QVariantList &params = {});
    Q_INVOKABLE int execInsert(const QString &sql, const QVariantList &params = {});
    Q_INVOKABLE QVariantMap getById(const QString &table, int id);

    const SqlDialect &dialect() const { return m_dialect; }
    bool isServer() const { return m_dialect.isServer(); }

    Q_INVOKABLE bool beginTransaction();
    Q_INVOKABLE bool commitTransaction();
    Q_INVOKABLE bool rollbackTransaction();

    // The operator's session that write operations ask, or nullptr for unrestricted internal use.
    Session *session() const { return m_session; }
    void setSession(Session *session) { m_session = session; }

    // The first row of a row list, or an empty map.
    static QVariantMap firstRow(const QVariantList &rows);

    bool isConnected() const { return m_connected; }
    // The channel a server's connections announce their committed writes on.
    static QString changeChannel();

signals:
    void databaseError(const QString &error);
    void connectedChanged();
    // Tables that another connection's committed writes changed (a server tells them); "*" when
    // what changed is not known, after the connection was lost for a while.
    void changedElsewhere(const QStringList &tables);

private:
    friend class TransactionGuard;

    void configureConnection();
    bool openServer(const QString &url, const QString &name);
    // What opening does after the connection settings; false when a write was refused.
    static bool bringUpToDate(QSqlDatabase &db, const SqlDialect &dialect = SqlDialect());
    static void createTables(QSqlDatabase &db);
    static void createIndexes(QSqlDatabase &db);
    // Applies, in one transaction, the layout versions the database has not recorded yet.
    static bool applyVersions(QSqlDatabase &db, const SqlDialect &dialect);
    static bool seedDefaults(QSqlDatabase &db, const SqlDialect &dialect);
    static bool upgradePlainPasswords(QSqlDatabase &db);
    // The executed statement (cached and prepared once per SQL text), or nullptr with the
    // driver's error text. Callers hold the lock and finish() the statement when done.
    // `first` is the result of the statement's first step when it was run on SQLite directly,
    // 0 when Qt's driver ran it.
    QSqlQuery *run(const QString &sql, const QVariantList &params, QString *error, int *first);
    // Ends a statement's run: its locks and rows are released.
    void finish(QSqlQuery *query);
    // Rows of a query, all columns or only `columns`; errors are reported.
    QVariantList select(const QString &sql, const QVariantList &params, const QStringList *columns);
    // The prepared statement for the text, prepared afresh when the connection was closed and
    // reopened under the kept one; nullptr with the driver's error text.
    QSqlQuery *statement(const QString &sql, QString *error);
    // After a failed statement inside a guard: a transaction that SQLite gave up (or that a full
    // disk or I/O error leaves unsafe to go on with) is rolled back whole, and the guards refuse
    // everything until the outermost one ends.
    void checkTransaction(int code);
    bool inTransaction() const;
    // A server's own account of BEGIN, COMMIT and ROLLBACK run through this connection.
    void followTransaction(const QString &sql, bool failed);
    // After a server's statement failed: whether the connection itself is gone, and then the
    // refusal of what follows until the background retry has reopened it.
    bool connectionGone(const QSqlError &failure);
    void loseConnection();
    void watchConnection();
    bool reconnect();
    // Notes the table a server's write changed; outside a transaction it is announced at once.
    void noteWrite(const QString &sql);
    // Sends the tables written so far; inside a transaction the server delivers it on commit.
    void announceWrites();
    void heard(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);

    QSqlDatabase m_db;
    QMutex m_lock;
    QHash<QString, QSqlQuery> m_statements;
    // A server's statement that cannot be prepared (transaction control, layout), run as is.
    QSqlQuery m_direct;
    // Open TransactionGuards on this connection, and whether their transaction was lost.
    int m_guardDepth = 0;
    bool m_transactionLost = false;
    Session *m_session = nullptr;
    SqlDialect m_dialect;
    // On a server: inside a transaction, and whether a failed statement has spoilt it (the
    // server then ignores everything up to a rollback, and turns COMMIT into one).
    bool m_serverTransaction = false;
    bool m_serverTransactionFailed = false;
    QString m_serverUrl;
    bool m_connected = true;
    // Retries a lost server every few seconds and meanwhile checks that an idle one is alive.
    QTimer *m_watch = nullptr;
    // The background attempt to reach a lost server, while one runs.
    QThread *m_probe = nullptr;
    QSet<QString> m_written;
    // Others' changes heard within a moment, told as one.
    QSet<QString> m_heard;
    QTimer *m_gather = nullptr;
};
