// Text tweens as float tweens of the tween manager.
#include "text/TextTweenHooks.h"

#include "display/Tween.h"
#include "display/TweenManager.h"

namespace velmora {

CTextLayer::CTweenHooks MakeTextTweenHooks(CTweenManager& tweens) {
    CTextLayer::CTweenHooks hooks;
    // The target is a line, block or character of the layer; the layer finishes its tweens before any of them
    // is destroyed, and a finished tween never touches its target again.
    hooks.start = [&tweens](IDisplayObject& target, int property, float from, float to, int easing, int time,
                            int delay) {
        IDisplayObject* object = &target;
        auto tween = std::make_shared<TTween<float>>(
            [object, property](float value) { CTextLayer::SetTweenTarget(*object, property, value); }, from, to, time,
            delay, easing);
        return tweens.Register(std::move(tween));
    };
    hooks.finish = [&tweens](int id) { tweens.Finish(id); };
    hooks.running = [&tweens](int id) {
        // A finished tween stays registered until the next tick; it no longer counts as running.
        const auto tween = std::dynamic_pointer_cast<TTween<float>>(tweens.Find(id));
        return tween && !tween->IsFinished();
    };
    return hooks;
}

} // namespace velmora
