#pragma once

#include "controls/OwnedItems.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using TDateTime = double;

namespace vimbrel::controls {

class TVXPropertyEditor;
class TVXPropertyItem;
class TVXPropertyItems;
class TVXPropertyGroups;

// The value type of a row, in this order.
enum TVXPropertyItemType { piNoValue, piInteger, piReal, piDateTime, piString, piStringList };

// The type's name as row definitions store it ("piNoValue" ... "piStringList"), and back (piNoValue for any
// other name, with *known false).
QString PropertyItemTypeName(TVXPropertyItemType type);
TVXPropertyItemType PropertyItemTypeFromName(const QString &name, bool *known = nullptr);

// A row's value: its text form and a reset without notification. Owned by its row.
class TVXPropertyItemValue {
public:
    TVXPropertyItemValue() = default;
    virtual ~TVXPropertyItemValue() = default;
    TVXPropertyItemValue(const TVXPropertyItemValue &) = delete;
    TVXPropertyItemValue &operator=(const TVXPropertyItemValue &) = delete;

    // The owning row; null until the value is given to one.
    TVXPropertyItem *Owner() const { return m_owner; }

    virtual void Clear() = 0;
    virtual QString GetString() const = 0;
    virtual TVXPropertyItemType ValueType() const = 0;
    // A new value of the same class with the same stored value and text handler, owned by nobody yet.
    virtual std::unique_ptr<TVXPropertyItemValue> Clone() const = 0;

protected:
    // Tells the owning row (and so the grid) that the stored value changed.
    void Changed();

private:
    friend class TVXPropertyItem;
    TVXPropertyItem *m_owner = nullptr;
};

// A value holding one T, with an optional handler that gives its text instead of the default.
template <typename Derived, typename T, TVXPropertyItemType Type>
class TVXPropertyItemTyped : public TVXPropertyItemValue {
public:
    // Fills text for the value; called by GetString when assigned.
    using TGetTextEvent = std::function<void(const Derived &sender, const T &value, QString &text)>;

    const T &Value() const { return m_value; }
    // Stores and notifies only when the value differs from the stored one.
    void SetValue(const T &value)
    {
        if (!(value == m_value)) {
            m_value = value;
            Changed();
        }
    }
    void Clear() override { m_value = T {}; }
    QString GetString() const override
    {
        if (OnGetText) {
            QString text;
            OnGetText(static_cast<const Derived &>(*this), m_value, text);
            return text;
        }
        return static_cast<const Derived &>(*this).DefaultText();
    }
    TVXPropertyItemType ValueType() const override { return Type; }
    std::unique_ptr<TVXPropertyItemValue> Clone() const override
    {
        auto copy = std::make_unique<Derived>();
        copy->m_value = m_value;
        copy->OnGetText = OnGetText;
        return copy;
    }

    TGetTextEvent OnGetText;

protected:
    T m_value {};
};

// A 32-bit integer; its text is the decimal number, empty for 0.
class TVXPropertyItemInteger : public TVXPropertyItemTyped<TVXPropertyItemInteger, std::int32_t, piInteger> {
public:
    QString DefaultText() const;
};

// A double; its text is the shortest general form that reads back to the same value, with the locale's decimal
// separator and no digit grouping; empty for exactly 0.
class TVXPropertyItemReal : public TVXPropertyItemTyped<TVXPropertyItemReal, double, piReal> {
public:
    QString DefaultText() const;
};

// A date and time; its text is the locale's short date and time, empty for 0 and below.
class TVXPropertyItemDateTime : public TVXPropertyItemTyped<TVXPropertyItemDateTime, TDateTime, piDateTime> {
public:
    QString DefaultText() const;
};

// A string; its text is the string.
class TVXPropertyItemString : public TVXPropertyItemTyped<TVXPropertyItemString, QString, piString> {
public:
    QString DefaultText() const { return m_value; }
};

// One entry chosen from a list of strings; its text is the entry at ItemIndex, empty outside the list.
class TVXPropertyItemStringList : public TVXPropertyItemValue {
public:
    using TGetTextEvent = std::function<void(
        const TVXPropertyItemStringList &sender, const QStringList &strings, int itemIndex, QString &text)>;

    // Changing entries does not notify.
    QStringList Strings;
    int ItemIndex() const { return m_itemIndex; }
    // -1 = none; stores and notifies only on a change.
    void SetItemIndex(int value);

    void Clear() override { m_itemIndex = -1; }
    QString GetString() const override;
    TVXPropertyItemType ValueType() const override { return piStringList; }
    std::unique_ptr<TVXPropertyItemValue> Clone() const override;

    TGetTextEvent OnGetText;

private:
    int m_itemIndex = -1;
};

// A new, empty value of the class of a type; null for piNoValue.
std::unique_ptr<TVXPropertyItemValue> CreatePropertyValue(TVXPropertyItemType type);

// A collapsible header with the rows whose GroupIndex names it.
class TVXPropertyGroup {
public:
    explicit TVXPropertyGroup(TVXPropertyGroups *collection);
    ~TVXPropertyGroup();
    TVXPropertyGroup(const TVXPropertyGroup &) = delete;
    TVXPropertyGroup &operator=(const TVXPropertyGroup &) = delete;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);

    int Index() const;
    // The rows that name this group, in the order of the row collection; the group does not own them.
    const std::vector<TVXPropertyItem *> &RowList() const { return m_rows; }

private:
    friend class TVXPropertyItem;
    friend class TVXPropertyItems;
    void InsertRow(TVXPropertyItem *row);
    void RemoveRow(TVXPropertyItem *row);
    void Changed();

    TVXPropertyGroups *m_collection;
    QString m_caption;
    bool m_expanded = true;
    bool m_visible = true;
    std::vector<TVXPropertyItem *> m_rows;
};

// One row: a name, an owned value object, its group and marks.
class TVXPropertyItem {
public:
    explicit TVXPropertyItem(TVXPropertyItems *collection);
    // Leaves its group's row list and frees its value.
    ~TVXPropertyItem();
    TVXPropertyItem(const TVXPropertyItem &) = delete;
    TVXPropertyItem &operator=(const TVXPropertyItem &) = delete;

    QString NameStr() const { return m_nameStr; }
    void SetNameStr(const QString &value);
    // The value's text; empty without a value.
    QString ValueStr() const;
    // Position of the row's group in the group collection; -1 = no group.
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int value);
    bool Visible() const { return m_visible; }
    void SetVisible(bool value);
    TVXPropertyItemValue *Value() const { return m_value.get(); }
    // Takes ownership of value (null: none); the value it replaces is freed.
    void SetValue(std::unique_ptr<TVXPropertyItemValue> value);
    TVXPropertyItemType ValueType() const { return m_value ? m_value->ValueType() : piNoValue; }
    bool IsReadOnly() const { return m_isReadOnly; }
    void SetIsReadOnly(bool value);

    // Position in the row collection; moving keeps the group's row list in collection order.
    int Index() const;
    void SetIndex(int value);

    // The group whose row list holds this row; null when GroupIndex named no group of the grid when it was set,
    // or that group is gone.
    TVXPropertyGroup *Group() const { return m_group; }

    // Set when the user changed the value in the grid; shows the value bold.
    bool Modified = false;

    // Tells the collection (and so the grid) that the row changed.
    void Changed();

private:
    friend class TVXPropertyGroup;
    void JoinGroup();

    TVXPropertyItems *m_collection;
    TVXPropertyGroup *m_group = nullptr;
    QString m_nameStr;
    int m_groupIndex = -1;
    bool m_visible = true;
    std::unique_ptr<TVXPropertyItemValue> m_value;
    bool m_isReadOnly = false;
};

// The group headers of a grid, in order. Owns its groups; signals every change so the grid repaints.
class TVXPropertyGroups : public QObject, public TOwnedItems<TVXPropertyGroup> {
    Q_OBJECT
public:
    explicit TVXPropertyGroups(TVXPropertyEditor *editor);
    ~TVXPropertyGroups() override;

    TVXPropertyEditor *Editor() const { return m_editor; }
    TVXPropertyGroup *Add();
    void Delete(int index);
    void Clear();
    // Replaces the groups with copies of those of other.
    void Assign(const TVXPropertyGroups &other);

signals:
    void deleting(vimbrel::controls::TVXPropertyGroup *group);
    void changed();

private:
    TVXPropertyEditor *m_editor;
};

// The rows of a grid, in order. Owns its rows; signals every change so the grid repaints.
class TVXPropertyItems : public QObject, public TOwnedItems<TVXPropertyItem> {
    Q_OBJECT
public:
    // Rows find their groups in groups (may be null: no row has a group).
    TVXPropertyItems(TVXPropertyEditor *editor, TVXPropertyGroups *groups);
    ~TVXPropertyItems() override;

    TVXPropertyEditor *Editor() const { return m_editor; }
    TVXPropertyGroups *Groups() const { return m_groups; }
    TVXPropertyItem *Add();
    void Delete(int index);
    void Clear();
    // Moves the row at from to position to (both valid).
    void Move(int from, int to);
    // Replaces the rows with copies of those of other (values cloned, marks cleared).
    void Assign(const TVXPropertyItems &other);

signals:
    void deleting(vimbrel::controls::TVXPropertyItem *item);
    void changed();

private:
    TVXPropertyEditor *m_editor;
    TVXPropertyGroups *m_groups;
};

} // namespace vimbrel::controls
