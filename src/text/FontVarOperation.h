// The var operation get_font: the installed faces a message layer can use.
#pragma once

namespace velmora {

struct CTagContext;

// Registers get_font: `name`.0 … `name`.(size − 1) are the faces of ListFontFaces (flags `monospace`
// and `vertical`) in the process character code, `name`.size their number.
void RegisterFontVarOperation(const CTagContext& context);

} // namespace velmora
