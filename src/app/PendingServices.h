// The var operations of services the engine does not have yet (the window's state, the backlog): each reports that
// it is not available here, until its service registers the real one.
#pragma once

namespace velmora {

struct CTagContext;

void RegisterPendingVarOperations(const CTagContext& context);

} // namespace velmora
