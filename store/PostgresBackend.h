#pragma once

#include "store/PgUrl.h"
#include "store/TicketBackend.h"

#include <QByteArray>
#include <QList>
#include <QTimer>

#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;
class QSocketNotifier;

// The tickets on the shop's PostgreSQL server through libpq: table
// "opravenky" keyed by its identity column id. Every counter listens for the
// table's notifications, so that another counter's change is known at once,
// and reserves the number its New gives with a session lock, which the
// server drops by itself when the counter goes away. A connection lost while
// idle is made again on a timer, so that the counter goes on hearing others.
class PostgresBackend : public TicketBackend
{
public:
    // Connects to "postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME" (a password
    // left out comes from PGPASSWORD or ~/.pgpass) and checks the table's fields.
    PostgresBackend(const QString& url, const QString& component);
    ~PostgresBackend() override;

    qint64 changeToken() override;
    bool takeChanges(std::vector<qint64>& ids) override;
    void readAll(std::vector<Row>& rows, Texts& texts) override;
    std::optional<Row> readOne(qint64 id, Texts& texts) override;
    qint64 write(Row& row, quint32 changed, bool insert, const Texts& texts) override;
    void remove(qint64 id) override;
    int reserveNumber(int next) override;
    void releaseNumber() override;
    void beginBulk() override;
    void endBulk() override;
    int schemaVersion() override;
    void upgradeSchema() override;
    QStringList missingHistoryColumns() override;
    std::vector<std::pair<qint64, TicketStatus::Status>> currentStatuses() override;
    std::vector<StatusEntry> history(qint64 ticket) override;
    std::vector<StatusEntry> allHistory() override;
    bool addStatus(const StatusEntry& entry) override;

    // Creates the table, its unique number index and its change notification
    // in an existing database; refuses when the table exists.
    static void createTable(const QString& url);
    // "database D on host H", for messages; never the password.
    static QString describe(const QString& url);

protected:
    // Called when a new number is chosen and not yet locked, the moment in
    // which another counter may store it; a subclass may act there.
    virtual void numberChosen(qint64 number) { Q_UNUSED(number); }

private:
    struct LaterDeleter
    {
        void operator()(QSocketNotifier* notifier) const; // deleteLater: it may be inside its own signal
    };
    using Notifier = std::unique_ptr<QSocketNotifier, LaterDeleter>;

    void connect();
    void ensureConnected();
    void startSession();
    // After every new connection: listening again, the reserved number taken
    // again (or the next free one), and a full read announced.
    void resume();
    void dropNotifier();
    // Reconnecting while idle, with a growing pause between attempts.
    void scheduleReconnect();
    void startAttempt();
    void pollAttempt(int status);
    void endAttempt(bool connected);
    void announce();
    int freeNumber(qint64 next); // locks and returns the first number from `next` on that nobody holds or has stored
    bool takeNumber(qint64 number);
    QString lastError() const;
    bool consumeInput(); // false when the connection is lost
    void readNotifications(); // counts those libpq has read, other counters' changes
    // Runs `body`; when the connection turns out lost, connects again and runs
    // it once more, which every operation here allows.
    template <class Body> auto withRetry(Body body) -> decltype(body());
    [[noreturn]] void raise(const char* what) const;
    int readVersion(); // on the open connection, raising AppError
    std::vector<StatusEntry> readHistory(const QByteArray& sql, qint64 ticket);
    qint64 takeId(); // an id for a new row, from a block taken from the sequence ahead

    struct ResultFree
    {
        void operator()(pg_result* result) const;
    };

    PgUrl m_url;
    QString m_where;
    QByteArray m_select; // the stored columns by their names in the table, after id
    QList<QByteArray> m_columns; // per field index: the quoted column name, empty for the calculated field
    bool m_bulk = false;
    QString m_component;
    pg_conn* m_conn = nullptr;
    Notifier m_notifier;
    pg_conn* m_attempt = nullptr; // a connection being made while idle
    Notifier m_attemptNotifier;
    QTimer m_retry; // the next attempt; also the context of deferred calls
    QTimer m_attemptDeadline;
    int m_backoff = 0;
    qint64 m_token = 0; // counts the changes heard of from others
    std::vector<qint64> m_changedIds; // the ids those changes named
    bool m_changedUnknown = false; // a change named no id, or too many, or some went unheard
    int m_reserved = 0; // the number this counter holds, 0 when none
    int m_movedFrom = 0; // the number it held before a reconnect found that number taken
    quint64 m_moves = 0; // counts such moves
    qint64 m_unsureId = 0; // a new row sent when the connection was lost: perhaps stored
    std::vector<qint64> m_freeIds; // ids taken ahead, the next one last
    // The row the last write stored, as the server returned it: read back without asking again.
    std::unique_ptr<pg_result, ResultFree> m_written;
    qint64 m_writtenId = 0;
};
