#pragma once

#include <QObject>

class QLabel;
class QSplitter;
class QTabWidget;
class QToolButton;
class QWidget;

// One side panel of the main window: its pages, the header naming the page in front, the narrow command strip
// that stands for the panel while it is hidden, and the width it keeps meanwhile. Main thread.
class TSidePanel : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget *panel;
        QWidget *strip;
        QTabWidget *pages;
        QSplitter *splitter;
        int index; // the panel's place in its splitter
        QToolButton *showButton; // the strip's button that shows the panel again
        QLabel *header;
    };
    TSidePanel(const Parts &parts, int width, QObject *parent = nullptr);

    // Shows the panel (not while none of its pages is open) or puts the strip in its place; the strip's show
    // button is enabled exactly while a page is open.
    void ShowPanel(bool show);
    // Closes a page; the page after it comes to the front, else the nearest before it. Closing the last page
    // hides the panel.
    void HidePage(int index);
    // Opens a page, brings it to the front and shows the panel.
    void ShowPage(int index);
    void UpdateHeader();
    int OpenPages() const;

    // The width the panel takes when shown: read from the splitter once the window is laid out and the panel
    // shown, else the width kept.
    int Width() const;
    void SetWidth(int width) { m_width = width; }
    // Splitter sizes mean something only once the window has been shown.
    void SetLaidOut() { m_laidOut = true; }

private:
    Parts m_parts;
    int m_width;
    bool m_laidOut = false;
};
