#pragma once

// Modal results of the dialogs that run work: what exec() returns once the work is over.
inline constexpr int mrOk = 1; // done
inline constexpr int mrCancel = 2; // cancelled by the user
inline constexpr int mrAbort = 3; // ended by a failure, which has been reported
