#pragma once

namespace vimbrel::workers {

// Marks the hand-over of an object posted to another thread through Qt's event queue, which ThreadSanitizer does
// not see: the poster calls HandOverRelease(object) before posting, the receiver HandOverAcquire(object) before
// reading it. Nothing outside ThreadSanitizer builds.
void HandOverRelease(void *object);
void HandOverAcquire(void *object);

} // namespace vimbrel::workers
