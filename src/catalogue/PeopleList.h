#pragma once

#include "catalogue/ImageFileInfo.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

// The people who can be tagged: display names with their PEOPLE.ID, in the order added; an index stays valid for
// the whole run. Changed only by the main thread under DatabaseLock; workers read it under the lock, the main
// thread without it.
class TPeopleList {
public:
    int Count() const { return static_cast<int>(m_names.size()); }
    const QString &Strings(int index) const { return m_names[static_cast<std::size_t>(index)]; }
    std::int32_t ID(int index) const { return m_ids[static_cast<std::size_t>(index)]; }
    // First entry with this name, letter case aside; -1 when none.
    int IndexOf(const QString &name) const;
    // First entry holding this PEOPLE.ID; -1 when none.
    int IndexOfID(std::int32_t id) const;
    int Add(const QString &name, std::int32_t id);
    void Clear();

private:
    std::vector<QString> m_names;
    std::vector<std::int32_t> m_ids;
    QHash<QString, int> m_byName;
    QHash<std::int32_t, int> m_byID;
};

extern TPeopleList PeopleList;

// Appends one entry per PEOPLE row: FIRSTNAME, a blank and LASTNAME (FIRSTNAME alone when LASTNAME is empty),
// upper case. Takes DatabaseLock.
void LoadPeopleList();

// The lengths of PEOPLE.FIRSTNAME and PEOPLE.LASTNAME, in characters.
inline constexpr int kFirstNameLength = 40;
inline constexpr int kLastNameLength = 50;

// Why a name cannot be stored in PEOPLE, checked before any statement runs.
enum class TPersonNameFault {
    None,
    OutsidePlane, // characters outside the Basic Multilingual Plane, such as emoji
    FirstNameTooLong, // the text before the first blank
    LastNameTooLong, // everything after the first blank
};
TPersonNameFault CheckPersonName(const QString &name);

// Stores a person (first name up to the first blank, the rest as last name) and appends the name as typed.
// Returns the new entry's index. Throws vimbrel::db::Error, appending nothing, for a name CheckPersonName refuses
// or a failed insert. Takes DatabaseLock.
int AddPerson(const QString &name);

// Appends one PEOPLE_ON_IMAGE row to the record's tags: to People when the person is in PeopleList, else to
// UnlistedPeople. The caller holds DatabaseLock.
void AddPeopleTag(TImageFileInfo *info, std::int32_t personID, std::int32_t top, std::int32_t left, std::int32_t bottom,
    std::int32_t right);

// Replaces the record's tags with its PEOPLE_ON_IMAGE rows; rows of people not in PeopleList go to
// UnlistedPeople. Uses zMyQueryAdd; the caller holds DatabaseLock.
void LoadPeopleOnImage(TImageFileInfo *info);
