#pragma once

#include "controls/VXCommon.h"

namespace vimbrel::controls {

// Base of the grouped list view: the same skin glue as TVXSkinedControl; its skin data's colour shift is left
// unset.
class TacSkinedControl : public TVXSkinedControl {
    Q_OBJECT
public:
    using TVXSkinedControl::TVXSkinedControl;
};

} // namespace vimbrel::controls
