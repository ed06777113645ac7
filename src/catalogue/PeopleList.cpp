/*
 * Holds the taggable people in parallel name and id vectors, with two hashes for lookup. The
 * functions here fill the list from PEOPLE, add people to both the table and the list, and read a
 * picture's tags. Tags refer to people by their position in PeopleList, so a picture's People are
 * meaningful only against the list they were loaded with. Ids the list lacks are kept apart in
 * UnlistedPeople.
 */
#include "catalogue/PeopleList.h"

#include "catalogue/BaseUnit.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/Error.h"

#include <string>
#include <utility>

TPeopleList PeopleList;

int TPeopleList::IndexOf(const QString &name) const
{
    // Names are keyed case-folded, so the upper-case names from LoadPeopleList and the names added
    // as typed by AddPerson are found either way.
    return m_byName.value(name.toCaseFolded(), -1);
}

int TPeopleList::IndexOfID(std::int32_t id) const
{
    return m_byID.value(id, -1);
}

int TPeopleList::Add(const QString &name, std::int32_t id)
{
    const int index = Count();
    m_names.push_back(name);
    m_ids.push_back(id);
    const QString key = name.toCaseFolded();
    // A repeated name or id keeps pointing at its first entry; the new entry is still appended and
    // can be reached by index.
    if (!m_byName.contains(key)) {
        m_byName.insert(key, index);
    }
    if (!m_byID.contains(id)) {
        m_byID.insert(id, index);
    }
    return index;
}

void TPeopleList::Clear()
{
    m_names.clear();
    m_ids.clear();
    m_byName.clear();
    m_byID.clear();
}

void LoadPeopleList()
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    q.close();
    q.setSql(QStringLiteral("SELECT ID, FIRSTNAME, LASTNAME FROM PEOPLE"));
    q.open();
    // Rows are appended to whatever the list already holds; nothing here clears it first.
    while (!q.eof()) {
        // No trailing blank for an empty last name: typed names are trimmed, and must find the entry.
        const QString lastName = q.field(2).asString();
        const QString name = lastName.isEmpty() ? q.field(1).asString() : q.field(1).asString() + u' ' + lastName;
        PeopleList.Add(name.toUpper(), q.field(0).asInteger());
        q.next();
    }
    q.close();
}

namespace {

std::pair<QString, QString> splitName(const QString &name)
{
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    // Example: "ANNA MARIA SMITH" gives "ANNA" and "MARIA SMITH"; a name without a blank gives an
    // empty last name.
    return { blank < 0 ? name : name.left(blank), blank < 0 ? QString() : name.mid(blank + 1) };
}

} // namespace

TPersonNameFault CheckPersonName(const QString &name)
{
    // PEOPLE keeps UNICODE_FSS, which stores such characters in a form a backup cannot restore.
    for (const QChar c : name) {
        // Once surrogates are refused, each QChar is a whole character, so size() below counts
        // characters as the column lengths do.
        if (c.isSurrogate()) {
            return TPersonNameFault::OutsidePlane;
        }
    }
    const auto [firstName, lastName] = splitName(name);
    if (firstName.size() > kFirstNameLength) {
        return TPersonNameFault::FirstNameTooLong;
    }
    if (lastName.size() > kLastNameLength) {
        return TPersonNameFault::LastNameTooLong;
    }
    return TPersonNameFault::None;
}

int AddPerson(const QString &name)
{
    // Every fault throws before the lock is taken or a statement runs, so a refused name changes
    // neither PEOPLE nor the list.
    switch (CheckPersonName(name)) {
    case TPersonNameFault::OutsidePlane:
        throw vimbrel::db::Error(
            "A person's name cannot hold characters outside the Basic Multilingual Plane (such as emoji): \""
            + name.toStdString() + "\"");
    case TPersonNameFault::FirstNameTooLong:
        throw vimbrel::db::Error("The first name of \"" + name.toStdString() + "\" is longer than "
            + std::to_string(kFirstNameLength) + " characters");
    case TPersonNameFault::LastNameTooLong:
        throw vimbrel::db::Error("The last name of \"" + name.toStdString() + "\" is longer than "
            + std::to_string(kLastNameLength) + " characters");
    case TPersonNameFault::None:
        break;
    }
    const auto [firstName, lastName] = splitName(name);

    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    q.close();
    q.setSql(QStringLiteral("INSERT INTO PEOPLE(FIRSTNAME, LASTNAME) VALUES(:FirstName, :LastName) RETURNING ID"));
    q.setString(QStringLiteral("FirstName"), firstName);
    q.setString(QStringLiteral("LastName"), lastName);
    q.execSql();
    // The new row's id comes back through RETURNING and is read from the executed statement.
    const std::int32_t id = q.field(0).asInteger();
    q.close();
    // The name goes in as typed, not upper-cased the way LoadPeopleList stores it.
    return PeopleList.Add(name, id);
}

void AddPeopleTag(TImageFileInfo *info, std::int32_t personID, std::int32_t top, std::int32_t left, std::int32_t bottom,
    std::int32_t right)
{
    const int index = PeopleList.IndexOfID(personID);
    if (index >= 0) {
        // Known people are kept by list index, the others by their raw PEOPLE.ID.
        info->People.push_back({ index, top, left, bottom, right });
    } else {
        info->UnlistedPeople.push_back({ personID, top, left, bottom, right });
    }
}

void LoadPeopleOnImage(TImageFileInfo *info)
{
    auto &q = dmDark->zMyQueryAdd;
    q.close();
    q.setSql(QStringLiteral("SELECT PEOPLE_ID, TOP_VAL, LEFT_VAL, BOTTOM_VAL, RIGHT_VAL FROM PEOPLE_ON_IMAGE "
                            "WHERE FILE_ID = :FileID ORDER BY ID"));
    q.setInteger(QStringLiteral("FileID"), info->ID);
    q.open();
    // The old tags are dropped only after the query has opened.
    info->People.clear();
    info->UnlistedPeople.clear();
    info->People.reserve(static_cast<std::size_t>(q.recordCount()));
    q.first();
    while (!q.eof()) {
        AddPeopleTag(info, q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(),
            q.field(3).asInteger(), q.field(4).asInteger());
        q.next();
    }
    q.close();
}
