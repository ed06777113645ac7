#pragma once

#include "platform/imaging/Imaging.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vimbrel::imaging {

// Makes a thumbnail of a picture file that fits inside box (aspect kept); a null image when the file cannot be
// read. Called on pool threads, several at once: it must be thread-safe and must not touch widgets.
using ThumbnailDecoder = std::function<QImage(const QString &path, const QSize &box)>;

// The decoder used when none is given: the imaging layer's thumbnail path (JPEG at a DCT scale, embedded
// previews of camera RAW files), fitted into box, without applying the EXIF orientation (the records decide
// turning). The whole picture's size goes with the thumbnail (pictureSizeOf).
QImage decodeThumbnailFile(const QString &path, const QSize &box);

// Decodes thumbnails on a small pool of its own threads in the order of a wanted list that the owner replaces as
// the screen moves; results come back as signals in the owner's thread. Requests are keyed by an id of the
// owner's choosing; an id that is being decoded is not queued twice. Requests and results pass only through the
// pool's own mutex (a posted call merely wakes the owner), so ThreadSanitizer sees every hand-over.
// Lives in the thread that created it; the destructor drops what is queued and joins the threads after the
// decodes in flight.
class ThumbnailLoadQueue : public QObject {
    Q_OBJECT
public:
    struct Request {
        quint64 id = 0;
        QString path;
        QSize box;
    };

    explicit ThumbnailLoadQueue(QObject *parent = nullptr);
    ~ThumbnailLoadQueue() override;

    void setDecoder(ThumbnailDecoder decoder);
    // Run on a pool thread whenever the queue runs empty, before the pool counts as idle (writing what the
    // decoder batched, for instance). Must be thread-safe.
    void setIdleTask(std::function<void()> task);
    void setThreadCount(int count);
    int threadCount() const;

    // Replaces every queued request by these, first served first. Ids in flight are skipped.
    void setWanted(std::vector<Request> wanted);
    void clear();
    // Requests queued and not yet started, and decodes running.
    int queuedCount() const;
    int inFlightCount() const;
    // Blocks until nothing is queued or running (tests and shutdown).
    void waitForIdle();

signals:
    // A decode finished; image is null when the file could not be read.
    void decoded(quint64 id, const QImage &image, const QSize &box);

private:
    struct Shared;
    void startThreads();
    void deliver();

    std::shared_ptr<Shared> m_shared;
};

} // namespace vimbrel::imaging
