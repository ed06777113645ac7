#pragma once

// The modal results live in the core, so that windows below the dialogs share them.
#include "core/ModalResult.h"
