#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class TBrowsingState;

// One source of the shown list: the folder, an album, the timeline, the search results. A source empties the
// lists through the browsing state and starts its worker there; the state takes the worker's result and the views
// follow the state's signals, so a source knows nothing of the views. Main thread.
class TBrowseSource : public QObject {
    Q_OBJECT
public:
    // What pasting files means while the source is shown.
    enum class TPaste { None, IntoFolder, IntoAlbum };

    TBrowseSource(TBrowsingState &state, QObject *parent = nullptr)
        : QObject(parent)
        , m_state(state)
    {
    }

    // The source's number in the browsing state (TBrowsingState::Kind).
    virtual std::uint8_t Kind() const = 0;
    // Shows what the source's tree has selected, read anew also when it is already shown.
    virtual void Open() = 0;
    // Stops the source's worker; what is shown stays.
    virtual void Stop() = 0;
    // Reads what is shown again (files added or removed meanwhile); nothing when the source is not shown.
    virtual void Refresh() = 0;
    // What the window's caption names while the source is shown.
    virtual QString Caption() const = 0;
    virtual TPaste Paste() const = 0;
    // Dragging thumbnails sets an order kept with the records (folder and album orders).
    virtual bool HasCustomOrder() const = 0;

    bool IsShown() const;

protected:
    TBrowsingState &m_state;
};
