#pragma once

#include "controls/SkinGlue.h"
#include "controls/VXPropertyItems.h"

#include <QAbstractScrollArea>

#include <memory>
#include <optional>
#include <vector>

class QToolButton;

namespace vimbrel::controls {

// A two-column grid of named values, optionally under collapsible group headers, with a draggable column
// boundary, a vertical scroll bar, keyboard navigation and an in-place editor chosen by the row's value type.
// Follows the skin (section "PANEL") and paints plainly without one. Main thread.
class TVXPropertyEditor : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A header or a row of the display order; both null = none.
    struct Band {
        TVXPropertyGroup *group = nullptr;
        TVXPropertyItem *item = nullptr;
        bool IsNone() const { return !group && !item; }
        bool operator==(const Band &) const = default;
    };

    explicit TVXPropertyEditor(QWidget *parent = nullptr);
    ~TVXPropertyEditor() override;

    TVXPropertyGroups &Groups() { return *m_groups; }
    const TVXPropertyGroups &Groups() const { return *m_groups; }
    // Copies the given groups.
    void SetGroups(const TVXPropertyGroups &value) { m_groups->Assign(value); }
    TVXPropertyItems &Items() { return *m_items; }
    const TVXPropertyItems &Items() const { return *m_items; }
    // Copies the given rows.
    void SetItems(const TVXPropertyItems &value) { m_items->Assign(value); }

    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int value);
    int GroupHeight() const { return m_groupHeight; }
    void SetGroupHeight(int value);
    QString GroupSkin() const { return m_groupSkin; }
    void SetGroupSkin(const QString &value);
    QString ItemNameSkin() const { return m_itemNameSkin; }
    void SetItemNameSkin(const QString &value);
    QString ItemValueSkin() const { return m_itemValueSkin; }
    void SetItemValueSkin(const QString &value);
    int ColumnNameWidth() const { return m_columnNameWidth; }
    // Limited to the client width of a shown grid.
    void SetColumnNameWidth(int value);
    // The client width less the name column, at least 0.
    int ColumnValueWidth() const;
    bool ShowGroups() const { return m_showGroups; }
    void SetShowGroups(bool value);
    int ItemShift() const { return m_itemShift; }
    void SetItemShift(int value);

    QColor Color() const { return m_glue->Color(); }
    void SetColor(const QColor &value) { m_glue->SetColor(value); }
    SkinGlue &Glue() { return *m_glue; }

    // Set by every change made in the in-place editor; cleared only through SetModified.
    bool Modified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }
    // Clears the Modified mark of every row (not the grid's).
    void ResetModified();
    // Resets every row's value without notification, keeping the marks.
    void ClearValues();

    // The header or row whose band holds y of a client point (x plays no part), with the band's top on screen.
    Band ItemAtPos(const QPoint &point, int *top = nullptr) const;

    // Opens the in-place editor of row at top (client y); a row without a value or read-only gets none.
    void ShowEditor(TVXPropertyItem *row, int top);
    // Closes the editor; with apply, a value the user changed and that differs from the stored one is stored,
    // the marks are set and OnItemChanged is raised.
    void HideEditor(bool apply);
    // Empties the open editor and gives it the focus back.
    void ClearButtonClick();

    // Scrolls the band fully into view; its top on screen, or nothing when it is not shown.
    std::optional<int> ScrollIntoView(Band band);

    Band Hovered() const { return m_hovered; }
    Band Selected() const { return m_selected; }
    TVXPropertyItem *EditedItem() const { return m_editedItem; }
    bool Editing() const { return m_editing; }
    // The in-place editor control of the last edit (null before the first), and the clear button beside it.
    QWidget *InplaceEditor() const { return m_editor; }
    QToolButton *ClearButton() const { return m_clearButton; }
    int ScrollOffset() const { return m_scrollOffset; }
    int ContentHeight() const;

signals:
    // A value was changed through the in-place editor.
    void OnItemChanged(vimbrel::controls::TVXPropertyItemValue *Item, vimbrel::controls::TVXPropertyItemType ItemType);

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DisplayBand {
        Band band;
        int top; // in the content, before scrolling
        int height;
    };
    std::vector<DisplayBand> DisplayOrder() const;
    int ClientWidth() const;
    int ClientHeight() const;
    void ContentChanged();
    void SetScrollOffset(int value);
    void Click(const QPoint &pos);
    void Select(Band band);
    Band NextBand(Band band) const;
    Band PrevBand(Band band) const;
    Band NextHeaderOrUngrouped(const TVXPropertyGroup *after) const;
    Band LastOfHeader(int beforeIndex) const;
    bool IsUngrouped(const TVXPropertyItem *row) const;
    void Forget(const TVXPropertyGroup *group, const TVXPropertyItem *item);

    void PaintHeader(QPainter &painter, TVXPropertyGroup *group, int top);
    void PaintRow(QPainter &painter, TVXPropertyItem *row, int top);
    // Paints a skin section; false (nothing painted) without a skin.
    bool PaintSection(QPainter &painter, const QString &section, const QRect &rect, int state) const;
    QColor SectionTextColor(const QString &section, bool hot) const;

    QWidget *CreateEditor(TVXPropertyItemValue *value);
    bool ApplyEditorValue(TVXPropertyItemValue *value);
    bool InsideEditor(const QWidget *widget) const;
    void FocusChanged(QWidget *old, QWidget *now);

    SkinGlue *m_glue;
    std::unique_ptr<TVXPropertyGroups> m_groups;
    std::unique_ptr<TVXPropertyItems> m_items;
    int m_itemHeight = 20;
    int m_groupHeight = 30;
    QString m_groupSkin = QStringLiteral("PANEL");
    QString m_itemNameSkin = QStringLiteral("PANEL");
    QString m_itemValueSkin = QStringLiteral("PANEL");
    int m_columnNameWidth = 0;
    bool m_showGroups = false;
    int m_itemShift = 10;
    bool m_modified = false;

    int m_scrollOffset = 0;
    int m_wheelRemainder = 0;
    Band m_hovered;
    Band m_selected;
    bool m_editing = false;
    TVXPropertyItem *m_editedItem = nullptr;
    TVXPropertyItemType m_editedType = piNoValue;
    bool m_editorChanged = false;
    bool m_closing = false;
    QWidget *m_editor = nullptr;
    QToolButton *m_clearButton = nullptr;
    bool m_dragging = false;
    bool m_afterDoubleClick = false;
    bool m_painting = false;
    bool m_destroying = false;
};

} // namespace vimbrel::controls
