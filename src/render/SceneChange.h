// A count of changes to anything the screen shows. Composing a frame costs a full pass over the frame buffer, so
// an idle game is cheap only when an unchanged scene is not composed again; every change to a display object, a
// layer tree or a surface's pixels counts here.
#pragma once

#include <cstdint>

namespace velmora {

void NoteSceneChange();
std::uint64_t SceneChangeCount();

} // namespace velmora
