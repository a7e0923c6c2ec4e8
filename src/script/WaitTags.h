// The wait and exec tags.
#pragma once

namespace velmora {

class CVelmora;
class CScriptBlock;

void RunWaitTag(CVelmora& engine, const CScriptBlock& block);
void RunExecTag(CVelmora& engine, const CScriptBlock& block);

} // namespace velmora
