#pragma once

#include <QObject>
#include <QPoint>

class QAction;
class QMenu;
class QTimer;
class QWidget;
class TBrowsing;
class TGlPanel;
class TScene3D;

namespace vimbrel::mainwindow {
struct MainSettings;
}

// The 3D view: the OpenGL panel with the scene of the shown list, the timers that move it (the 50 ms tick of
// tiles, zoom and gaps, the 10 ms scroll, the pulse of the loading text), the mouse and wheel, and the view's
// commands (move, rotate, flip) in their 3D and thumbnail-grid forms. It follows the browsing state and the
// detail list: a list arriving fills the scene, the list's focused item is where the view scrolls to, and the
// mouse and commands move that focus. Main thread.
class TView3D : public QObject {
    Q_OBJECT
public:
    static constexpr int kTestTimerMs = 50;
    static constexpr int kAnimTimerMs = 10;
    static constexpr int kLoadingFirstMs = 300;
    static constexpr int kLoadingMs = 50;

    // browsing and settings outlive the view; the panel is made here for the caller to place.
    TView3D(TBrowsing &browsing, const vimbrel::mainwindow::MainSettings &settings, QObject *parent = nullptr);
    ~TView3D() override;

    TGlPanel *Panel() const { return m_panel; }
    // What the window places: the panel, or a black stand-in where this machine has no OpenGL (the panel then
    // never shows, the "Error" box says why when the view is first shown, and the scene keeps its state).
    QWidget *Widget() const;
    bool GlAvailable() const { return m_glAvailable; }
    TScene3D &Scene() const { return *m_scene; }
    QMenu *PopupMenu() const { return m_menu; }

    // The view's commands, in its pop-up menu; the window puts them on its buttons and menus too.
    QAction *aMovePrev;
    QAction *aMoveNext;
    QAction *aRotateLeft;
    QAction *aRotateRight;
    QAction *aFlipHoriz;
    QAction *aFlipVert;
    QAction *aEditAnnot;

    // Reads the 3D settings again: the frame variant, the captions, the colours, the texture filter and the
    // caption font (the font lists are rebuilt when its name or style changed).
    void ApplySettings();
    void ApplyLanguage();
    // The type captions of the tiles after the file types' descriptions were read again.
    void RefreshTypeCaptions();

    // ---- timers (public for the tests, which tick them by hand) ----
    QTimer *drkTestTimer;
    QTimer *drkAnimTimer;
    QTimer *tmrLoading;
    void drkTestTimerTimer();
    void drkAnimTimerTimer();
    void tmrLoadingTimer();

    // ---- commands ----
    // Starts a scroll to the detail list's focused file.
    void ScrollImagesToFocused();
    void MovePrev();
    void MoveNext();
    void RotateViewLeft();
    void RotateViewRight();
    void FlipViewHoriz();
    void FlipViewVert();

    // ---- input (the panel's events; public for the tests) ----
    void drkGlOutMouseDown(Qt::MouseButton button);
    void drkGlOutMouseMove();
    void drkGlOutDblClick();
    // A wheel turn over the panel: delta in eighths of a degree (120 a notch); true when it was handled.
    bool FormMouseWheel(int delta, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

signals:
    // A picture was opened (double click on the centre tile).
    void ShowFullscreenRequested();
    // Something the user must be told.
    void ErrorOccurred(const QString &message);

private:
    enum class Command { RotateLeft, RotateRight, FlipHoriz, FlipVert };
    void command(Command which);
    void gridCommand(Command which);
    void sceneFill(int currentIndex);
    void filesRemoved();
    void loadingStarted();
    void loadingEnded();
    void focusItem(int row, bool select);
    void paint();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TBrowsing &m_browsing;
    const vimbrel::mainwindow::MainSettings &m_settings;
    TGlPanel *m_panel;
    TScene3D *m_scene;
    QMenu *m_menu;
    QString m_fontKey;
    bool m_glAvailable = false;
    QWidget *m_standIn = nullptr;
    // The pointer over the panel, in its pixels; the hover is picked there.
    QPoint m_mouse { -1, -1 };
    bool m_failureShown = false;
};
