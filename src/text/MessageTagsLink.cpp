// The link tags: link, /link, linkreset, linkenable and linkdisable.
#include "display/ILayer.h"
#include "script/TagParams.h"
#include "script/Velmora.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"

namespace velmora {

void RegisterLinkTags(CMessageLayers& messages) {
    CMessageLayers* m = &messages;
    CVelmora& engine = messages.Engine();
    engine.Register("link", [m](const CScriptBlock& block, bool restoring) {
        CVelmora& engine = m->Engine();
        CScriptBlock target(block);
        if (!target.HasParam("file"))
            target.SetParam("file", engine.Caret().m_script);
        // A click on the link is a click event of the text: it runs as a layer event does.
        m->Current().layer->BeginLink([&engine, target] { engine.DeliverLayerEvent(kEventClick, false, target); });
        m->Record(block, restoring);
    });
    engine.Register("/link", [m](const CScriptBlock& block, bool restoring) {
        m->Current().layer->EndLink();
        m->Record(block, restoring);
    });
    for (const char* name : {"linkreset", "linkenable"})
        engine.Register(name, [m](const CScriptBlock&, bool) { m->Current().layer->EnableLinks(); });
    engine.Register("linkdisable", [m](const CScriptBlock&, bool) { m->Current().layer->DisableLinks(); });
}

} // namespace velmora
