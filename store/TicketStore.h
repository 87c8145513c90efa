#pragma once

#include "store/TField.h"
#include "store/TicketStatus.h"
#include "store/rows/TicketRecord.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDate;
struct UnreadableValue;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// A mark of a stored row (its primary key); 0 is the empty mark.
using TBookmark = qint64;

// A stored ticket the customer finder found: its fields as the grid shows them.
struct FoundTicket
{
    TBookmark id = 0;
    QString cislo, prijato, jmeno, adresa, mesto, tel, telefon;
    TicketStatus::Status status = TicketStatus::Status::None;
};

struct FoundTickets
{
    std::vector<FoundTicket> tickets;
    qint64 total = 0; // all that match, also beyond the limit
};

// The ticket table: every row of table "opravenky" held in memory, filtered
// and sorted in memory, each post written to its store at once and durably.
// Errors raise AppError with texts that begin with the component's name.
class TicketStore : public QObject
{
    Q_OBJECT

public:
    explicit TicketStore(QObject* parent = nullptr);
    ~TicketStore() override;

    // "Data Source=<path>": the database file, relative to the current directory;
    // or "postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME": the shop's server.
    QString ConnectionString() const;
    void setConnectionString(const QString& value);

    // Opening reads every row; it never creates the file. Closing drops a pending row.
    bool Active() const;
    void setActive(bool active);
    void Open() { setActive(true); }
    void Close() { setActive(false); }

    DataSetState State() const;

    // "<field> ASC", or empty for the order of the file.
    QString Sort() const;
    void setSort(const QString& sort);

    bool Filtered() const;
    void setFiltered(bool filtered);
    using FilterHandler = std::function<void(TicketStore& dataSet, bool& accept)>;
    using DataSetHandler = std::function<void(TicketStore& dataSet)>;
    void setOnFilterRecord(FilterHandler handler);
    // Tells what the OnFilterRecord handler decides, so that the table can
    // answer it from an index instead of asking the handler row by row: a row
    // passes when the text `prefix` gives is empty, when the field is empty,
    // or when the field begins with that text (case counts). The handler must
    // decide exactly so; setOnFilterRecord forgets the declaration.
    void setFilterPrefix(int field, std::function<QString()> prefix);
    void setOnCalcFields(DataSetHandler handler);
    void setAfterPost(DataSetHandler handler);

    // How long a write waits for another program's lock before it fails.
    int busyTimeout() const; // milliseconds, 5000 by default
    void setBusyTimeout(int milliseconds);

    // Navigation; each first ends a pending row (UpdateRecord, then Post if a
    // field changed, else Cancel).
    void Refresh();
    void First();
    void Last();
    void Next();
    void Prior();
    void Append();
    void Edit(); // browse -> edit; on an empty table starts a new row (insert)
    void Post();
    void Cancel();
    void Delete();
    void UpdateRecord(); // asks the bound controls to hand their pending text over

    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark bookmark);

    int FieldCount() const;
    TField* Fields(int index);
    TField* FieldByName(const QString& name); // raises "ADOTable: Field 'x' not found"

    // The rows that pass the filter, in the current order; in insert state the
    // new row is one of them, at index RecNo().
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecNo() const; // index of the current row, -1 when none
    void setRecNo(int index); // moves the current row (ends a pending row first)
    bool Modified() const; // a field of the pending row has changed

    // Fast read of any listed row without moving the cursor, for the grid.
    QString displayText(int row, int field) const;

    // The largest ticket number among all stored rows, whatever the filter; 0 when none.
    // Another program may have stored one beyond 32 bits.
    qint64 maxCislo() const;

    // The stored tickets numbered `cislo`, whatever the filter and the list shown,
    // in the order of their ids: SQLite does not forbid two with one number.
    std::vector<TBookmark> idsOfCislo(qint64 cislo) const;

    // The listed row of a stored ticket (as RecNo counts), -1 when the filter or the list hides it.
    int listedRowOf(TBookmark id) const;

    // The customer finder: the stored tickets, whatever the filter and the
    // list shown, whose name, phone number, IMEI or number `text` gives (see
    // StoreRow::CustomerQuery), newest first; at most `limit` of them.
    FoundTickets findCustomers(const QString& text, int limit) const;
    // Makes the finder's index now, so that the first search costs what the next ones do.
    void prepareFinder() const;

    // The number for a new ticket: one after the largest. On a shop's server
    // it is also reserved for this program until the new row is stored or
    // cancelled, so that two counters pressing New together get two numbers.
    int reserveCislo();

    // The stored values that read as empty although they are not (see TicketBackend).
    std::vector<UnreadableValue> unreadableValues() const;

    // Whether opening upgrades a store of an older schema version (true by
    // default, as the program does); false reads the store as it is.
    void setUpgradesSchema(bool upgrade);

    // The repairs' statuses, kept beside the table. Off when the store could
    // not be upgraded, or is newer and lacks a column this program writes:
    // the tickets work all the same and statusOffReason() says why.
    bool statusOn() const;
    QString statusOffReason() const; // empty when on
    // The current status of a stored ticket, as read with the table and kept
    // by this table's own changes; None when it has none.
    TicketStatus::Status statusOf(TBookmark id) const;
    // The current status of the listed row `row` (as displayText); None for a new row.
    TicketStatus::Status statusAt(int row) const;
    // A stored ticket's history, newest first, read from the store.
    std::vector<StatusEntry> statusHistory(TBookmark id) const;
    // Stores a status change (code as TicketStatus::code gives it) of a stored
    // ticket in a transaction of its own; raises AppError when the statuses
    // are off, the ticket is gone or the code is unknown. `amount` in
    // ten-thousandths of a crown, as the price.
    void addStatus(TBookmark id, const QByteArray& code, const QString& note, const QString& who,
        std::optional<qint64> amount = std::nullopt);

    // The list of work shown (TicketStatus::WorkList): the rows that pass the
    // filter are narrowed to it; All, the list at every start, narrows nothing.
    void setWorkList(TicketStatus::WorkList list);
    TicketStatus::WorkList workList() const;
    // The day the overdue are reckoned from: today when the table was made.
    void setToday(const QDate& day);
    // Whether the listed row `row` (as displayText) is in `list`.
    bool listedIn(int row, TicketStatus::WorkList list) const;
    // How many stored tickets with a status are in `list`, whatever the filter
    // and the list shown; kept from one change to the next.
    int countIn(TicketStatus::WorkList list) const;

    // Creates an empty database file holding the table; refuses to replace an
    // existing file (raises AppError).
    static void createDatabase(const QString& path);

signals:
    void dataSetChanged(); // rows re-read, re-filtered, re-sorted, added or removed
    void currentChanged(); // another row became current
    void stateChanged(); // State() changed
    void fieldChanged(int field); // a value of the current row changed (-1: the whole row)
    void updateRecordRequested(); // UpdateRecord: bound controls hand their text over now
    void changedElsewhere(); // another program has changed the stored tickets; Refresh shows them

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
