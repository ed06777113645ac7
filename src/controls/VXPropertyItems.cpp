/*
 * Implements row values, collapsible groups, rows and the two collections that own groups and
 * rows. A row owns its value, while a group only lists pointers to its rows, kept in
 * row-collection order; the destructors on both sides detach each other so neither keeps a freed
 * pointer. Most setters notify only on a real change, and the notice travels from value to row to
 * the collection's changed signal. Delete raises deleting while the object still lives, then frees
 * it and raises changed.
 */
#include "controls/VXPropertyItems.h"

#include "controls/RealSpinBox.h"
#include "controls/exDateTimePicker.h"

#include <algorithm>
#include <array>

namespace vimbrel::controls {

namespace {

// Indexed by enum value, so the order must match TVXPropertyItemType: the type-to-name lookup uses
// the enum as an index, and the name-to-type lookup turns the position back into the enum.
const std::array<QString, 6> kTypeNames = {
    QStringLiteral("piNoValue"),
    QStringLiteral("piInteger"),
    QStringLiteral("piReal"),
    QStringLiteral("piDateTime"),
    QStringLiteral("piString"),
    QStringLiteral("piStringList"),
};

template <typename Owned, typename Pointer>
int indexIn(const std::vector<std::unique_ptr<Owned>> &items, const Pointer *item)
{
    const auto found
        = std::find_if(items.begin(), items.end(), [item](const auto &each) { return each.get() == item; });
    return found == items.end() ? -1 : int(found - items.begin());
}

} // namespace

QString PropertyItemTypeName(TVXPropertyItemType type)
{
    // at() throws std::out_of_range for a value outside the six types.
    return kTypeNames.at(std::size_t(type));
}

TVXPropertyItemType PropertyItemTypeFromName(const QString &name, bool *known)
{
    const auto found = std::find(kTypeNames.begin(), kTypeNames.end(), name);
    if (known) {
        *known = found != kTypeNames.end();
    }
    // The position found is the enum value, e.g. "piReal" sits at 2 and gives piReal.
    return found == kTypeNames.end() ? piNoValue : TVXPropertyItemType(found - kTypeNames.begin());
}

void TVXPropertyItemValue::Changed()
{
    // A value not yet given to a row notifies nobody.
    if (m_owner) {
        m_owner->Changed();
    }
}

QString TVXPropertyItemInteger::DefaultText() const
{
    // Zero shows as empty text, so an unset integer and a zero look alike.
    return m_value == 0 ? QString() : QString::number(m_value);
}

QString TVXPropertyItemReal::DefaultText() const
{
    return m_value == 0.0 ? QString() : RealText(m_value);
}

QString TVXPropertyItemDateTime::DefaultText() const
{
    return m_value <= 0 ? QString() : TexDateTimePicker::DateTimeText(m_value);
}

void TVXPropertyItemStringList::SetItemIndex(int value)
{
    // An index outside Strings is stored as given; GetString then gives empty text unless a
    // handler is set.
    if (value != m_itemIndex) {
        m_itemIndex = value;
        Changed();
    }
}

QString TVXPropertyItemStringList::GetString() const
{
    // The handler gets the index as stored, even when it lies outside Strings.
    if (OnGetText) {
        QString text;
        OnGetText(*this, Strings, m_itemIndex, text);
        return text;
    }
    return m_itemIndex >= 0 && m_itemIndex < Strings.size() ? Strings.at(m_itemIndex) : QString();
}

std::unique_ptr<TVXPropertyItemValue> TVXPropertyItemStringList::Clone() const
{
    // Copies Strings as well, which the template Clone has no counterpart for; the copy has no
    // owner until SetValue adopts it.
    auto copy = std::make_unique<TVXPropertyItemStringList>();
    copy->Strings = Strings;
    copy->m_itemIndex = m_itemIndex;
    copy->OnGetText = OnGetText;
    return copy;
}

std::unique_ptr<TVXPropertyItemValue> CreatePropertyValue(TVXPropertyItemType type)
{
    switch (type) {
    case piNoValue:
        break;
    case piInteger:
        return std::make_unique<TVXPropertyItemInteger>();
    case piReal:
        return std::make_unique<TVXPropertyItemReal>();
    case piDateTime:
        return std::make_unique<TVXPropertyItemDateTime>();
    case piString:
        return std::make_unique<TVXPropertyItemString>();
    case piStringList:
        return std::make_unique<TVXPropertyItemStringList>();
    }
    // Reached for piNoValue and for any value outside the enum.
    return nullptr;
}

TVXPropertyGroup::TVXPropertyGroup(TVXPropertyGroups *collection)
    : m_collection(collection)
{
}

TVXPropertyGroup::~TVXPropertyGroup()
{
    // The rows outlive the group here; clearing their pointers keeps a row's destructor from
    // calling RemoveRow on a freed group. Their GroupIndex stays, so Group() is null while
    // GroupIndex still names a position.
    for (TVXPropertyItem *row : m_rows) {
        row->m_group = nullptr;
    }
}

void TVXPropertyGroup::SetCaption(const QString &value)
{
    if (value != m_caption) {
        m_caption = value;
        Changed();
    }
}

void TVXPropertyGroup::SetExpanded(bool value)
{
    if (value != m_expanded) {
        m_expanded = value;
        Changed();
    }
}

void TVXPropertyGroup::SetVisible(bool value)
{
    if (value != m_visible) {
        m_visible = value;
        Changed();
    }
}

int TVXPropertyGroup::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TVXPropertyGroup::InsertRow(TVXPropertyItem *row)
{
    const int position = row->Index();
    // Inserts before the first row whose index is at or above this one's: with rows at 1 and 4
    // listed, row 3 goes between them. Nothing stops a second insertion of the same row, so
    // callers remove it first.
    const auto before = std::find_if(
        m_rows.begin(), m_rows.end(), [position](const TVXPropertyItem *each) { return each->Index() >= position; });
    m_rows.insert(before, row);
    row->m_group = this;
}

void TVXPropertyGroup::RemoveRow(TVXPropertyItem *row)
{
    // A row not in the list leaves it unchanged, yet its group pointer is still cleared.
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), row), m_rows.end());
    row->m_group = nullptr;
}

void TVXPropertyGroup::Changed()
{
    if (m_collection) {
        emit m_collection->changed();
    }
}

TVXPropertyItem::TVXPropertyItem(TVXPropertyItems *collection)
    : m_collection(collection)
{
}

TVXPropertyItem::~TVXPropertyItem()
{
    if (m_group) {
        // Keeps the group's list free of a pointer to this freed row.
        m_group->RemoveRow(this);
    }
}

void TVXPropertyItem::SetNameStr(const QString &value)
{
    if (value != m_nameStr) {
        m_nameStr = value;
        Changed();
    }
}

QString TVXPropertyItem::ValueStr() const
{
    return m_value ? m_value->GetString() : QString();
}

void TVXPropertyItem::SetGroupIndex(int value)
{
    // Leaving the old group first keeps the row in at most one list; Changed is raised even when
    // the index is unchanged.
    if (m_group) {
        m_group->RemoveRow(this);
    }
    m_groupIndex = value;
    JoinGroup();
    Changed();
}

void TVXPropertyItem::JoinGroup()
{
    const TVXPropertyGroups *groups = m_collection ? m_collection->Groups() : nullptr;
    // The group is looked up only now: a row naming a group that does not exist yet stays without
    // one even after that group is added.
    if (groups && m_groupIndex >= 0 && m_groupIndex < groups->Count()) {
        groups->GetItem(m_groupIndex)->InsertRow(this);
    }
}

void TVXPropertyItem::SetVisible(bool value)
{
    if (value != m_visible) {
        m_visible = value;
        Changed();
    }
}

void TVXPropertyItem::SetValue(std::unique_ptr<TVXPropertyItemValue> value)
{
    // The replaced value is freed here; setting the owner lets the new value's own changes reach
    // this row.
    m_value = std::move(value);
    if (m_value) {
        m_value->m_owner = this;
    }
    Changed();
}

void TVXPropertyItem::SetIsReadOnly(bool value)
{
    if (value != m_isReadOnly) {
        m_isReadOnly = value;
        Changed();
    }
}

int TVXPropertyItem::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TVXPropertyItem::SetIndex(int value)
{
    const int current = Index();
    // A position out of range or equal to the current one is ignored.
    if (m_collection && current >= 0 && value != current && value >= 0 && value < m_collection->Count()) {
        m_collection->Move(current, value);
    }
}

void TVXPropertyItem::Changed()
{
    if (m_collection) {
        emit m_collection->changed();
    }
}

TVXPropertyGroups::TVXPropertyGroups(TVXPropertyEditor *editor)
    : m_editor(editor)
{
}

TVXPropertyGroups::~TVXPropertyGroups() = default;

TVXPropertyGroup *TVXPropertyGroups::Add()
{
    TVXPropertyGroup *group = Append(std::make_unique<TVXPropertyGroup>(this));
    emit changed();
    return group;
}

void TVXPropertyGroups::Delete(int index)
{
    std::unique_ptr<TVXPropertyGroup> group = Take(index);
    // Raised after the group leaves the list but before it is freed, so listeners can drop
    // pointers to it; freeing it then detaches its rows.
    emit deleting(group.get());
    group.reset();
    emit changed();
}

void TVXPropertyGroups::Clear()
{
    // Deletes from the end, each step raising deleting and changed.
    while (!m_items.empty()) {
        Delete(Count() - 1);
    }
}

void TVXPropertyGroups::Assign(const TVXPropertyGroups &other)
{
    Clear();
    for (const auto &source : other.m_items) {
        TVXPropertyGroup *group = Add();
        group->SetCaption(source->Caption());
        group->SetExpanded(source->Expanded());
        group->SetVisible(source->Visible());
    }
}

TVXPropertyItems::TVXPropertyItems(TVXPropertyEditor *editor, TVXPropertyGroups *groups)
    : m_editor(editor)
    , m_groups(groups)
{
}

TVXPropertyItems::~TVXPropertyItems()
{
    // Rows leave their groups' lists while both still exist.
    m_items.clear();
}

TVXPropertyItem *TVXPropertyItems::Add()
{
    TVXPropertyItem *item = Append(std::make_unique<TVXPropertyItem>(this));
    emit changed();
    return item;
}

void TVXPropertyItems::Delete(int index)
{
    std::unique_ptr<TVXPropertyItem> item = Take(index);
    emit deleting(item.get());
    item.reset();
    emit changed();
}

void TVXPropertyItems::Clear()
{
    while (!m_items.empty()) {
        Delete(Count() - 1);
    }
}

void TVXPropertyItems::Move(int from, int to)
{
    // After Take the later rows shift down, so to is a position in the final list: moving 0 to 2
    // in [A,B,C] gives [B,C,A].
    std::unique_ptr<TVXPropertyItem> item = Take(from);
    m_items.insert(m_items.begin() + to, std::move(item));
    TVXPropertyItem *moved = m_items.at(std::size_t(to)).get();
    // Its group's list follows the new position.
    if (TVXPropertyGroup *group = moved->Group()) {
        // Reinserting sorts the row again by its new index within the group's list.
        group->RemoveRow(moved);
        group->InsertRow(moved);
    }
    emit changed();
}

void TVXPropertyItems::Assign(const TVXPropertyItems &other)
{
    Clear();
    for (const auto &source : other.m_items) {
        // Add appends first so the row has its index before SetGroupIndex inserts it into a group;
        // groups must already be in place, as each row looks its group up only once, here.
        TVXPropertyItem *item = Add();
        item->SetNameStr(source->NameStr());
        item->SetGroupIndex(source->GroupIndex());
        item->SetVisible(source->Visible());
        item->SetIsReadOnly(source->IsReadOnly());
        // The clone belongs to no row; SetValue makes this row its owner. Modified keeps its
        // default of false.
        item->SetValue(source->Value() ? source->Value()->Clone() : nullptr);
    }
}

} // namespace vimbrel::controls
