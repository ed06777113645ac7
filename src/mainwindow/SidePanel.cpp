/*
 * Keeps one side panel, its tab pages and its command strip in step. ShowPage and HidePage change
 * which tabs are visible, then call ShowPanel and UpdateHeader; ShowPanel swaps panel and strip,
 * saving the panel's width into m_width when hiding and giving it back to the splitter when
 * showing. Width reads the splitter only after SetLaidOut, since earlier sizes mean nothing.
 */
#include "mainwindow/SidePanel.h"

#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

TSidePanel::TSidePanel(const Parts &parts, int width, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_width(width)
{
}

int TSidePanel::OpenPages() const
{
    int n = 0;
    for (int i = 0; i < m_parts.pages->count(); ++i) {
        n += m_parts.pages->isTabVisible(i) ? 1 : 0;
    }
    return n;
}

int TSidePanel::Width() const
{
    if (!m_laidOut || m_parts.panel->isHidden()) {
        return m_width;
    }
    // value returns 0 for an index outside the splitter, and a collapsed panel reports 0; both
    // fall back to the kept width.
    const int width = m_parts.splitter->sizes().value(m_parts.index);
    return width > 0 ? width : m_width;
}

void TSidePanel::ShowPanel(bool show)
{
    if (show) {
        if (OpenPages() == 0) {
            return;
        }
        m_parts.strip->hide();
        m_parts.panel->show();
        // The other side gets the rest, at least 1: a 900-wide splitter with width 250 gives {250,
        // 650} at index 0, else {650, 250}.
        const int rest = std::max(1, m_parts.splitter->width() - m_width);
        m_parts.splitter->setSizes(m_parts.index == 0 ? QList<int> { m_width, rest } : QList<int> { rest, m_width });
    } else {
        // Saved before hiding, while the splitter still reports the panel's size.
        m_width = Width();
        m_parts.showButton->setEnabled(OpenPages() > 0);
        m_parts.panel->hide();
        m_parts.strip->show();
    }
}

void TSidePanel::HidePage(int index)
{
    QTabWidget *pages = m_parts.pages;
    if (index < 0 || index >= pages->count()) {
        return;
    }
    pages->setTabVisible(index, false);
    if (pages->currentIndex() == index) {
        int next = -1;
        // Searches forward first, then backward: closing tab 1 of visible 0, 1, 3 brings 3
        // forward. With none visible the current index stays and the panel hides below.
        for (int i = index + 1; i < pages->count() && next < 0; ++i) {
            next = pages->isTabVisible(i) ? i : -1;
        }
        for (int i = index - 1; i >= 0 && next < 0; --i) {
            next = pages->isTabVisible(i) ? i : -1;
        }
        if (next >= 0) {
            pages->setCurrentIndex(next);
        }
    }
    if (OpenPages() == 0) {
        ShowPanel(false);
    }
    UpdateHeader();
}

void TSidePanel::ShowPage(int index)
{
    if (index < 0 || index >= m_parts.pages->count()) {
        return;
    }
    m_parts.pages->setTabVisible(index, true);
    m_parts.pages->setCurrentIndex(index);
    ShowPanel(true);
    UpdateHeader();
}

void TSidePanel::UpdateHeader()
{
    m_parts.header->setText(m_parts.pages->tabText(m_parts.pages->currentIndex()));
}
