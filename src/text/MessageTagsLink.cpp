// The link tags: link, /link, linkreset, linkenable and linkdisable.
#include "display/ILayer.h"
#include "script/IScriptMachine.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "text/MessageLayers.h"
#include "text/MessageTags.h"

namespace velmora {

void RegisterLinkTags(CMessageLayers& messages) {
    CMessageLayers* m = &messages;
    const CTagContext& context = messages.Context();
    context.tags.Add("link", CTagParameters::Target(), [m](const CScriptBlock& block, bool restoring) {
        const CTagContext& context = m->Context();
        CScriptBlock target(block);
        if (!target.HasParam("file"))
            target.SetParam("file", context.machine.ScriptName());
        // A click on the link is a click event of the text: it runs as a layer event does.
        IScriptMachine* machine = &context.machine;
        m->Current().layer->BeginLink([machine, target] { machine->DeliverLayerEvent(kEventClick, false, target); });
        m->Record(block, restoring);
    });
    context.tags.Add("/link", {}, [m](const CScriptBlock& block, bool restoring) {
        m->Current().layer->EndLink();
        m->Record(block, restoring);
    });
    for (const char* name : {"linkreset", "linkenable"})
        context.tags.Add(name, {}, [m](const CScriptBlock&, bool) { m->Current().layer->EnableLinks(); });
    context.tags.Add("linkdisable", {}, [m](const CScriptBlock&, bool) { m->Current().layer->DisableLinks(); });
}

} // namespace velmora
