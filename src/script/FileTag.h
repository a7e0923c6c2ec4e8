// The file tag: copying (archive entries included), deleting and the file caches.
#pragma once

namespace velmora {

class CVelmora;
class CScriptBlock;

void RunFileTag(CVelmora& engine, const CScriptBlock& block);

} // namespace velmora
