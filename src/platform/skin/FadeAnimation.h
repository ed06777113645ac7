#pragma once

class QPropertyAnimation;
class QWidget;

namespace vimbrel::skin {

// Shows or hides a child widget by fading it in or out over durationMs (drawn by Qt, no compositor needed).
// The widget is visible at once when showing and hidden at the end when hiding; a fade already running on
// it is finished first. Returns the running animation (owned by the widget, deleted when it ends), or
// null when the widget already has that visibility. Main thread.
QPropertyAnimation *fadeVisibility(QWidget *widget, bool visible, int durationMs);

} // namespace vimbrel::skin
