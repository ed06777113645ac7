#pragma once

// Kept for the dialogs that include it from here.
#include "core/ModalResult.h"
