// The installed layer input. The layer tree lives on the main thread only, so a plain holder suffices.
#include "display/LayerInput.h"

namespace velmora {

namespace {
std::shared_ptr<ILayerInput>& Installed() {
    static std::shared_ptr<ILayerInput> input;
    return input;
}
} // namespace

void SetLayerInput(std::shared_ptr<ILayerInput> input) {
    Installed() = std::move(input);
}
const ILayerInput* GetLayerInput() {
    return Installed().get();
}

} // namespace velmora
