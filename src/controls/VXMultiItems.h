#pragma once

#include "controls/VXCommon.h"
#include "controls/aceCommon.h"

#include <QString>
#include <QStringList>

#include <vector>

class QListWidget;
class QPlainTextEdit;

namespace vimbrel::controls {

// The value of one chip and where the last layout put it (client coordinates, right and bottom included in hit
// tests; all 0 until the first layout).
struct TObjVal {
    int Val = 0;
    TRect Bounds;
};

// A list of short captions, each with an integer value, shown as rounded chips that flow left to right and wrap.
// A chip can be clicked or deleted by its button; a click on empty space edits the whole list as one
// comma-separated line with completion from the known names, and leaving that editor turns the line back into
// chips, reporting each added and removed one. Captions keep their full Unicode text. Main thread.
//
// The events follow the control's own order: connect them directly (the reference arguments are read back).
class TVXMultiItems : public TVXSkinedControl {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 20;
    static constexpr int kTextInset = 3;
    static constexpr int kItemGap = 5;
    static constexpr int kRowGap = 3;
    static constexpr int kMargin = 3;

    explicit TVXMultiItems(QWidget *parent = nullptr);
    ~TVXMultiItems() override;

    // Appends a chip (an equal caption may exist already) and adds the caption to the known names. No event.
    void AddItem(const QString &caption, int val);
    // Removes every chip without events; the layout is not marked dirty, so an auto-sized control keeps its
    // height until the next change.
    void ClearItems();
    // Raises OnDeleteItem and removes the chip; an index out of range is ignored.
    void DeleteItem(int index);
    int ItemCount() const { return int(m_items.size()); }
    QString GetItemCaption(int index) const;
    int GetItemValue(int index) const;
    // Replaces a chip's caption (the known names stay as they are).
    void SetItemCaption(int index, const QString &caption);
    // A copy of names, sorted letter case aside, duplicates dropped.
    void SetKnownNames(const QStringList &names);
    const QStringList &KnownNames() const { return m_knownNames; }

    // Opens the text editor over the control with the captions joined by ", ", the caret at the end.
    void StartEdit();
    // Commits the text editor when it is open, as leaving it does.
    void ApplyEdit();

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value) { m_autoSize = value; }
    int MinHeight() const { return m_minHeight; }
    void SetMinHeight(int value) { m_minHeight = value; }
    bool JustHighlight() const { return m_justHighlight; }
    void SetJustHighlight(bool value) { m_justHighlight = value; }
    bool CanEditInTextControl() const { return m_canEditInTextControl; }
    void SetCanEditInTextControl(bool value) { m_canEditInTextControl = value; }
    bool ShowDeleteButtons() const { return m_showDeleteButtons; }
    void SetShowDeleteButtons(bool value) { m_showDeleteButtons = value; }
    QString HoverSkinSection() const { return m_hoverSkinSection; }
    void SetHoverSkinSection(const QString &value);
    QString ItemSkinSection() const { return m_itemSkinSection; }
    void SetItemSkinSection(const QString &value);
    QString EditControlSkinSection() const { return m_editControlSkinSection; }
    void SetEditControlSkinSection(const QString &value);

    // Computes the chip bounds now when the layout is dirty (painting does the same).
    void LayoutItems();
    const TObjVal &ItemObject(int index) const { return m_items[std::size_t(index)].Obj; }
    int HighlightedIndex() const { return m_highlighted; }
    int DeleteAreaWidth() const { return m_deleteWidth; }
    QPlainTextEdit *TextEditor() const { return m_editor; }
    QListWidget *CompletionList() const { return m_completion; }
    // The first chip whose bounds hold point (edges included), -1 for none; overDelete tells whether the point
    // lies on its delete area.
    int ItemAt(QPoint point, bool *overDelete = nullptr) const;

signals:
    // A typed caption became a chip; NewVal comes in as 0 and becomes its value.
    void OnAddNewItem(QObject *Sender, const QString &Caption, int &NewVal);
    // A chip is about to go.
    void OnDeleteItem(QObject *Sender, const QString &Caption, int Val);
    // The chip under the pointer changed; (false, "", -1) for none.
    void OnItemHighlighted(QObject *Sender, bool IsHighlighted, const QString &Caption, int Val);
    // A chip was clicked outside its delete area.
    void OnItemClick(QObject *Sender, const QString &Caption, int Val);
    // A click on empty space; CancelEdit comes in as true and the editor opens only while it stays true.
    void OnBeforeEdit(QObject *Sender, bool &CancelEdit);
    void OnResize(QObject *Sender);

protected:
    void PaintControl(QImage &picture) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item {
        QString Caption;
        TObjVal Obj;
    };

    bool SkinActive();
    int IndexOfCaption(const QString &caption) const;
    void AddKnownName(const QString &name);
    void MarkLayoutDirty();
    // Lays the chips out; false when an auto-size changed the height (the resize paints again).
    bool Layout();
    void PaintSkinned(QPainter &painter, const QRect &client);
    void PaintPlain(QPainter &painter, const QRect &client);
    void PointerMoved(QPoint point);
    void CommitEdit();
    void RebuildCompletion(int key);
    void AcceptCompletion();
    void ApplyEditorColours();

    std::vector<Item> m_items;
    QStringList m_knownNames;
    QPlainTextEdit *m_editor;
    QListWidget *m_completion;
    int m_highlighted = -1;
    bool m_overDelete = false;
    bool m_hover = false;
    bool m_layoutDirty = true;
    bool m_committing = false;
    int m_deleteWidth = kItemHeight;
    int m_deleteTop = 0;

    bool m_autoSize = false;
    int m_minHeight = 50;
    bool m_justHighlight = false;
    bool m_canEditInTextControl = true;
    bool m_showDeleteButtons = true;
    QString m_hoverSkinSection = QStringLiteral("EDIT");
    QString m_itemSkinSection = QStringLiteral("PANEL");
    QString m_editControlSkinSection = QStringLiteral("EDIT");
};

} // namespace vimbrel::controls
