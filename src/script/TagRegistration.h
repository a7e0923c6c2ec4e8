// The registration functions of the engine core's own tags, each beside the handlers it registers.
#pragma once

namespace velmora {

class CVelmora;

// Every tag of the engine core: the flow, system, wait, file and var tags.
void RegisterEngineTags(CVelmora& engine);

// \x0Bgoto, if, elseif, loop, tag, jump, call, return, exit, stop, macroadd, macrodel, lua, statusbar, vibrate,
// trophy (FlowTags.cpp)
void RegisterFlowTags(CVelmora& engine);
// rclick, avoid, reset, debug, debugprint, debugreload, caption, openbrowser, calllua, callnative (SystemTags.cpp)
void RegisterSystemTags(CVelmora& engine);
// wait, exec (WaitTags.cpp)
void RegisterWaitTags(CVelmora& engine);
// file (FileTag.cpp)
void RegisterFileTag(CVelmora& engine);
// var (VarTagBinding.cpp)
void RegisterVarTag(CVelmora& engine);

} // namespace velmora
