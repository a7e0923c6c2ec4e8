// Message boxes through SDL; without a display they go to the standard error stream.
#pragma once

#include "platform/MessageBox.h"

namespace velmora {

class CSdlMessageBox : public IMessageBox {
public:
    MessageBoxAnswer Show(const CMessageBoxRequest& request) override;
};

} // namespace velmora
