// What the message tags keep per message layer: the text layer, its font stack, its four text tween lists, its
// click-wait glyph settings and its auto-mode indicator.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/Geometry.h"
#include "script/ScriptBlock.h"
#include "text/FontProperty.h"
#include "text/LinkableTextLayer.h"

namespace velmora {

// The click-wait glyph of a message layer, and the page-wait glyph shown when the wait ends a page.
struct CGlyphInfo {
    bool homing = false;
    bool clickEnabled = false;
    bool pageEnabled = false;
    std::string clickLayer;
    TPoint<int> clickOffset{0, 0};
    std::string pageLayer;
    TPoint<int> pageOffset{0, 0};
};

// The layer shown while auto mode is on.
struct CIconInfo {
    bool enabled = false;
    std::string layer;
};

struct CMessageLayerState {
    std::shared_ptr<CLinkableTextLayer> layer;
    bool inTree = false;
    // Empty until the layer is first selected; the top is the layer's property record.
    std::vector<CFontProperty> fonts;
    CTextLayer::CTweenList inTweens;
    CTextLayer::CTweenList outTweens;
    CTextLayer::CTweenList showTweens;
    CTextLayer::CTweenList hideTweens;
    CGlyphInfo glyph;
    CIconInfo icon;
    // The last prohibit, indent and wordparts blocks applied to the layer, by tag name, and those that were in
    // force when its current page began: a loaded game applies these before it runs the page's blocks again, so
    // text printed before a change on that page is laid out as it was.
    std::map<std::string, CScriptBlock> layout;
    std::map<std::string, CScriptBlock> pageStartLayout;
};

// The text collected between ruby and /ruby.
struct CRubyCapture {
    bool open = false;
    std::string base;
    std::string ruby;
};

} // namespace velmora
