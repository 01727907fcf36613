// Full backup: every row of the six tables out to one JSON document, and back in. Both directions
// also stream, so that memory stays bounded whatever the size of the bank.
#include "database_service.h"
#include "models/study_log.h"
#include "platform/clock.h"
#include "platform/json_stream.h"
#include "schema.h"
#include "sql.h"
#include "store_error.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

// Ids beyond this cannot be told apart by readers that hold JSON numbers as doubles, and a rowid
// near the 64-bit limit leaves SQLite no room for the next row.
constexpr qint64 kMaxId = qint64(1) << 53;
// Counts of one exam and of one question's reviews. Far above anything real, yet the sums of
// 2^53 rows of them still fit a 64-bit integer.
constexpr qint64 kMaxCount = 1000000000;

json toJsonValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return nullptr;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QByteArray:
        return v.toByteArray().toStdString();
    default:
        return toJsonString(v.toString());
    }
}

/// Calls `onRow` with every row of every table, in backup order, as one consistent snapshot.
void forEachRow(const QSqlDatabase &db, const std::function<void(int table, json &&row)> &onRow)
{
    for (int t = 0; t < Schema::Tables.size(); ++t) {
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT * FROM %1").arg(Schema::Tables.at(t)));
        const QSqlRecord rec = q.record();
        std::vector<std::string> names;
        for (int i = 0; i < rec.count(); ++i)
            names.push_back(toJsonString(rec.fieldName(i)));
        while (q.next()) {
            json row = json::object();
            for (size_t i = 0; i < names.size(); ++i)
                row[names[i]] = toJsonValue(q.value(int(i)));
            onRow(t, std::move(row));
        }
        if (q.lastError().isValid())
            throw StoreError(q.lastError().text());
    }
}

std::string dumped(const json &value)
{
    return value.dump(2, ' ', false, json::error_handler_t::replace);
}

/// Buffers text and hands it to the device in large slices; throws with the device's text.
class DeviceWriter
{
public:
    explicit DeviceWriter(QIODevice &out)
        : m_out(out)
    { }
    void write(const std::string &text)
    {
        m_buffer += text;
        if (m_buffer.size() >= (1u << 20))
            flush();
    }
    void flush()
    {
        if (!m_buffer.empty()
            && m_out.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            throw StoreError(m_out.errorString());
        m_buffer.clear();
    }

private:
    QIODevice &m_out;
    std::string m_buffer;
};

/// What a column's values must satisfy beyond their kind.
enum class Range
{
    Any,
    Id, ///< 1 … 2^53
    Stage, ///< -1 … 5
    Mastery, ///< 0 … 2
    Count, ///< 0 … kMaxCount
    Flag, ///< 0 or 1
    WrongLevel, ///< "red" or "yellow"
    StudyKind, ///< "recitation" or "exam"
    Date, ///< YYYY-MM-DD
    Time, ///< the stored time form
};

struct Column
{
    QString name;
    int index = 0;
    bool integer = false;
    Range range = Range::Any;
};

Range rangeOf(const QString &table, const QString &column)
{
    if (column == QLatin1String("id") || column.endsWith(QLatin1String("_id")))
        return Range::Id;
    if (column == QLatin1String("review_stage"))
        return Range::Stage;
    if (column == QLatin1String("mastery"))
        return Range::Mastery;
    if (column.endsWith(QLatin1String("_count")))
        return Range::Count;
    if (column == QLatin1String("is_correct") || column == QLatin1String("passed"))
        return Range::Flag;
    if (column == QLatin1String("kind") && table == QLatin1String("study_log"))
        return Range::StudyKind;
    if (column == QLatin1String("level") && table == QLatin1String("wrong_questions"))
        return Range::WrongLevel;
    if (column == QLatin1String("exam_date"))
        return Range::Date;
    if (column.endsWith(QLatin1String("_at")))
        return Range::Time;
    return Range::Any;
}

/// The columns of a table as the file has them (a migrated file has the same names as a new one),
/// by their name as it stands in the JSON text.
std::unordered_map<std::string, Column> columnsOf(const QSqlDatabase &db, const QString &table)
{
    std::unordered_map<std::string, Column> out;
    for (const Row &row : Sql::select(db, QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        Column c;
        c.name = row.value(QStringLiteral("name")).toString();
        c.index = int(out.size());
        c.integer = row.value(QStringLiteral("type"))
                        .toString()
                        .compare(QLatin1String("INTEGER"), Qt::CaseInsensitive)
            == 0;
        c.range = rangeOf(table, c.name);
        out.emplace(c.name.toStdString(), c);
    }
    return out;
}

[[noreturn]] void refuse(const QString &table, qsizetype index, const QString &what)
{
    throw StoreError(QStringLiteral("%1 第 %2 行: %3").arg(table, QString::number(index + 1), what));
}

/// The value to bind for one cell, or a refusal when it does not fit its column: a wrong kind
/// would later make the records unreadable and lock the student out of their own data.
QVariant cellValue(const QString &table, qsizetype index, const Column &column, const json &value)
{
    if (value.is_null())
        return {};
    if (value.is_object() || value.is_array())
        refuse(table, index, QStringLiteral("列 %1 的值不能是对象或数组").arg(column.name));
    if (column.integer) {
        if (value.is_boolean())
            return value.get<bool>() ? 1 : 0;
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
                refuse(table, index, QStringLiteral("列 %1 的整数超出范围").arg(column.name));
            return qint64(u);
        }
        if (value.is_number_integer())
            return qint64(value.get<std::int64_t>());
        refuse(table, index, QStringLiteral("列 %1 应为整数").arg(column.name));
    }
    if (!value.is_string())
        refuse(table, index, QStringLiteral("列 %1 应为文字").arg(column.name));
    const QString text = jsonToQString(value);
    if (table == QLatin1String("questions") && column.name == QLatin1String("options")) {
        try {
            decodeOptions(text);
        } catch (const StoreError &e) {
            refuse(table, index, e.message());
        }
    }
    return text;
}

/// `text` has the shape of `pattern`, where 'd' stands for an ASCII digit.
bool hasShape(QStringView text, QLatin1StringView pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (pattern.at(i) == QLatin1Char('d') ? (c < QLatin1Char('0') || c > QLatin1Char('9'))
                                              : c != pattern.at(i))
            return false;
    }
    return true;
}

bool isStoredTime(QStringView text)
{
    static constexpr QLatin1StringView seconds("dddd-dd-ddTdd:dd:dd");
    if (text.size() < seconds.size() || !hasShape(text.left(seconds.size()), seconds))
        return false;
    const QStringView fraction = text.mid(seconds.size());
    return fraction.isEmpty() || hasShape(fraction, QLatin1StringView(".ddd"))
        || hasShape(fraction, QLatin1StringView(".dddddd"));
}

/// Values the app cannot work with even though their kind is right: ids the store cannot grow
/// from, a review stage past the schedule, levels outside their tables, dates in another form.
void checkRange(const QString &table, qsizetype index, const Column &column, const QVariant &value)
{
    if (value.isNull() || column.range == Range::Any)
        return;
    const auto outside = [&] { refuse(table, index, QStringLiteral("列 %1 的值超出范围").arg(column.name)); };
    const auto intWithin = [&](qint64 low, qint64 high) {
        const qint64 v = value.toLongLong();
        if (v < low || v > high)
            outside();
    };
    switch (column.range) {
    case Range::Any:
        break;
    case Range::Id:
        intWithin(1, kMaxId);
        break;
    case Range::Stage:
        intWithin(-1, 5);
        break;
    case Range::Mastery:
        intWithin(0, 2);
        break;
    case Range::Count:
        intWithin(0, kMaxCount);
        break;
    case Range::Flag:
        intWithin(0, 1);
        break;
    case Range::WrongLevel:
        if (value.toString() != WrongLevel::Red && value.toString() != WrongLevel::Yellow)
            outside();
        break;
    case Range::StudyKind:
        if (value.toString() != StudyKind::Recitation && value.toString() != StudyKind::Exam)
            outside();
        break;
    case Range::Date:
        if (!hasShape(value.toString(), QLatin1StringView("dddd-dd-dd")))
            refuse(table, index, QStringLiteral("列 %1 不是 YYYY-MM-DD 形式的日期").arg(column.name));
        break;
    case Range::Time:
        if (!isStoredTime(value.toString()))
            refuse(table, index, QStringLiteral("列 %1 不是有效的时间").arg(column.name));
        break;
    }
}

/// Empties the six tables, then inserts the rows of a backup one by one, checking each cell on the
/// way. Used inside the caller's transaction, so any refusal leaves the old data whole.
class RowInserter
{
public:
    explicit RowInserter(const QSqlDatabase &db)
        : m_db(db)
    {
        // Rows that refer to others go before the rows they refer to.
        for (const QString &table :
             { QStringLiteral("study_log"), QStringLiteral("answer_details"), QStringLiteral("exam_records"),
               QStringLiteral("wrong_questions"), QStringLiteral("questions"), QStringLiteral("subjects") })
            Sql::exec(m_db, QStringLiteral("DELETE FROM %1").arg(table));
    }

    void beginTable(const QString &table)
    {
        // A second list for the same table would silently double or replace the first.
        if (m_seen.contains(table))
            throw StoreError(QStringLiteral("%1 出现了不止一次").arg(table));
        m_seen.insert(table);
        m_table = table;
        m_columns = columnsOf(m_db, table);
        m_statements.clear();
        m_index = 0;
    }
    const QString &table() const { return m_table; }
    qsizetype index() const { return m_index; }

    void beginRow()
    {
        m_rowColumns.clear();
        m_rowValues.clear();
    }
    /// The column named `key`, or a refusal.
    const Column &column(const std::string &key) const
    {
        const auto col = m_columns.find(key);
        if (col == m_columns.cend())
            refuse(m_table, m_index, QStringLiteral("没有名为 %1 的列").arg(QString::fromStdString(key)));
        return col->second;
    }
    void cell(const std::string &key, const json &value)
    {
        const Column &col = column(key);
        if (m_rowColumns.find(char(col.index)) != std::string::npos)
            refuse(m_table, m_index, QStringLiteral("列 %1 出现了不止一次").arg(col.name));
        QVariant v = cellValue(m_table, m_index, col, value);
        checkRange(m_table, m_index, col, v);
        m_rowColumns += char(col.index);
        m_rowValues.append(std::move(v));
    }
    void endRow()
    {
        checkExamCounts();
        // Rows of one table nearly always have the same columns in the same order: one statement.
        auto st = m_statements.find(m_rowColumns);
        if (st == m_statements.end()) {
            QStringList quoted;
            for (const char c : m_rowColumns)
                quoted.append(QLatin1Char('"') + nameOf(int(c)) + QLatin1Char('"'));
            const QString sql = m_rowColumns.empty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_table, quoted.join(QLatin1Char(',')),
                           Sql::placeholders(qsizetype(m_rowColumns.size())));
            st = m_statements.emplace(m_rowColumns, Sql::prepare(m_db, sql)).first;
        }
        try {
            Sql::run(st->second, m_rowValues);
        } catch (const StoreError &e) {
            refuse(m_table, m_index, e.message());
        }
        ++m_index;
    }

private:
    /// An exam cannot have more right answers than questions: the accuracy would pass 100 %.
    void checkExamCounts() const
    {
        if (m_table != QLatin1String("exam_records"))
            return;
        std::optional<qint64> total;
        std::optional<qint64> correct;
        for (size_t i = 0; i < m_rowColumns.size(); ++i) {
            const QString name = nameOf(int(m_rowColumns[i]));
            const QVariant &v = m_rowValues.at(qsizetype(i));
            if (v.isNull())
                continue;
            if (name == QLatin1String("total_count"))
                total = v.toLongLong();
            else if (name == QLatin1String("correct_count"))
                correct = v.toLongLong();
        }
        if (total && correct && *correct > *total)
            refuse(m_table, m_index, QStringLiteral("答对数多于题数"));
    }

    QString nameOf(int index) const
    {
        for (const auto &entry : m_columns) {
            if (entry.second.index == index)
                return entry.second.name;
        }
        return {};
    }

    QSqlDatabase m_db;
    QSet<QString> m_seen;
    QString m_table;
    std::unordered_map<std::string, Column> m_columns;
    std::map<std::string, QSqlQuery> m_statements;
    qsizetype m_index = 0;
    std::string m_rowColumns; ///< the row's columns by index, in the order the row gives them
    QVariantList m_rowValues;
};

/// Feeds a backup document to RowInserter as the parser reads it: only one row is held at a time.
class RestoreSax : public JsonSaxBase
{
public:
    explicit RestoreSax(RowInserter &rows)
        : m_rows(rows)
    { }

    bool null() { return scalar(nullptr); }
    bool boolean(bool v) { return scalar(v); }
    bool number_integer(json::number_integer_t v) { return scalar(v); }
    bool number_unsigned(json::number_unsigned_t v) { return scalar(v); }
    bool number_float(json::number_float_t v, const json::string_t &) { return scalar(v); }
    bool string(json::string_t &v) { return scalar(json(std::move(v))); }

    bool key(json::string_t &k)
    {
        if (m_skipFrom == 0)
            m_key = std::move(k);
        return true;
    }

    bool start_object(std::size_t) { return start(true); }
    bool start_array(std::size_t) { return start(false); }
    bool end_object() { return end(); }
    bool end_array() { return end(); }

private:
    enum class Place
    {
        Outside, ///< before the top value
        Top, ///< in the top object
        Table, ///< in the array of a table
        Row, ///< in one row
    };

    bool scalar(json &&value)
    {
        if (m_skipFrom)
            return true;
        switch (m_place) {
        case Place::Outside:
            throw StoreError(QStringLiteral("备份内容不是 JSON 对象"));
        case Place::Top:
            if (isTable() && !value.is_null())
                throw StoreError(QStringLiteral("%1 不是数组").arg(QString::fromStdString(m_key)));
            break;
        case Place::Table:
            refuse(m_rows.table(), m_rows.index(), QStringLiteral("不是对象"));
        case Place::Row:
            m_rows.cell(m_key, value);
            break;
        }
        return true;
    }

    bool start(bool object)
    {
        enter();
        if (m_skipFrom)
            return true;
        switch (m_place) {
        case Place::Outside:
            if (!object)
                throw StoreError(QStringLiteral("备份内容不是 JSON 对象"));
            m_place = Place::Top;
            break;
        case Place::Top:
            if (!isTable()) {
                m_skipFrom = depth();
            } else if (object) {
                throw StoreError(QStringLiteral("%1 不是数组").arg(QString::fromStdString(m_key)));
            } else {
                m_rows.beginTable(QString::fromStdString(m_key));
                m_place = Place::Table;
            }
            break;
        case Place::Table:
            if (!object)
                refuse(m_rows.table(), m_rows.index(), QStringLiteral("不是对象"));
            m_rows.beginRow();
            m_place = Place::Row;
            break;
        case Place::Row:
            m_rows.column(m_key);
            refuse(m_rows.table(), m_rows.index(),
                   QStringLiteral("列 %1 的值不能是对象或数组").arg(QString::fromStdString(m_key)));
        }
        return true;
    }

    bool end()
    {
        const int from = depth();
        leave();
        if (m_skipFrom) {
            if (from == m_skipFrom)
                m_skipFrom = 0;
            return true;
        }
        if (m_place == Place::Row) {
            m_rows.endRow();
            m_place = Place::Table;
        } else if (m_place == Place::Table) {
            m_place = Place::Top;
        }
        return true;
    }

    bool isTable() const { return Schema::Tables.contains(QString::fromStdString(m_key)); }

    RowInserter &m_rows;
    Place m_place = Place::Outside;
    std::string m_key;
    int m_skipFrom = 0; ///< depth of a value of another key that is being passed over
};

} // namespace

nlohmann::ordered_json DatabaseService::exportAllToJson()
{
    const QSqlDatabase d = db();
    json doc = json::object();
    doc["app"] = "tarn_vik";
    doc["version"] = 2;
    doc["exported_at"] = toJsonString(toStoredTime(Clock::now()));
    for (const QString &table : Schema::Tables)
        doc[toJsonString(table)] = json::array();
    Transaction snapshot(d, Transaction::Mode::Read);
    forEachRow(d, [&](int table, json &&row) {
        doc[toJsonString(Schema::Tables.at(table))].push_back(std::move(row));
    });
    snapshot.commit();
    return doc;
}

void DatabaseService::exportAllTo(QIODevice &out)
{
    const QSqlDatabase d = db();
    DeviceWriter writer(out);
    // The same text as exportAllToJson() dumped with two-space indentation, written row by row.
    writer.write("{\n  \"app\": \"tarn_vik\",\n  \"version\": 2,\n  \"exported_at\": "
                 + dumped(toJsonString(toStoredTime(Clock::now()))) + ",\n");
    int open = -1;
    bool empty = true;
    const auto closeTable = [&] {
        writer.write(empty ? "]" : "\n  ]");
        writer.write(open + 1 < Schema::Tables.size() ? ",\n" : "\n");
    };
    const auto openUpTo = [&](int table) {
        while (open < table) {
            if (open >= 0)
                closeTable();
            ++open;
            empty = true;
            writer.write("  " + dumped(toJsonString(Schema::Tables.at(open))) + ": [");
        }
    };
    Transaction snapshot(d, Transaction::Mode::Read);
    forEachRow(d, [&](int table, json &&row) {
        openUpTo(table);
        std::string text = empty ? "\n    " : ",\n    ";
        for (const char c : dumped(row)) {
            text += c;
            if (c == '\n')
                text += "    ";
        }
        writer.write(text);
        empty = false;
    });
    snapshot.commit();
    openUpTo(int(Schema::Tables.size()) - 1);
    closeTable();
    writer.write("}");
    writer.flush();
}

void DatabaseService::restoreFromJson(const nlohmann::ordered_json &backup)
{
    if (!backup.is_object())
        throw StoreError(QStringLiteral("备份内容不是 JSON 对象"));
    const QSqlDatabase d = db();
    questionsAddedOrRemoved();
    Transaction tx(d);
    RowInserter rows(d);
    for (const QString &table : Schema::Tables) {
        const auto it = backup.find(toJsonString(table));
        if (it == backup.end() || it->is_null())
            continue;
        if (!it->is_array())
            throw StoreError(QStringLiteral("%1 不是数组").arg(table));
        rows.beginTable(table);
        for (const json &element : *it) {
            if (!element.is_object())
                refuse(table, rows.index(), QStringLiteral("不是对象"));
            rows.beginRow();
            for (const auto &[key, value] : element.items())
                rows.cell(key, value);
            rows.endRow();
        }
    }
    tx.commit();
}

void DatabaseService::restoreFrom(QIODevice &in)
{
    const QSqlDatabase d = db();
    questionsAddedOrRemoved();
    Transaction tx(d);
    RowInserter rows(d);
    RestoreSax sax(rows);
    try {
        parseJsonStream(in, sax);
    } catch (const JsonParseError &e) {
        throw StoreError(QString::fromUtf8(e.what()));
    }
    tx.commit();
}

void DatabaseService::checkBackup(QIODevice &in)
{
    // The restore itself, rolled back: every check the real one makes, the database's own
    // constraints included, and nothing changes.
    const QSqlDatabase d = db();
    Transaction tx(d);
    RowInserter rows(d);
    RestoreSax sax(rows);
    try {
        parseJsonStream(in, sax);
    } catch (const JsonParseError &e) {
        throw StoreError(QString::fromUtf8(e.what()));
    }
}

void DatabaseService::checkBackup(const nlohmann::ordered_json &backup)
{
    const QSqlDatabase d = db();
    Transaction tx(d);
    restoreFromJson(backup);
    // Leaving the scope rolls back the savepoint and then the transaction.
}
