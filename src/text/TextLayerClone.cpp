// Deep copies of a text layer and its lines, blocks and characters.
#include "text/TextLayer.h"

namespace velmora {

// The copy gets the display state, position, advance and ordinal. The glyph layer is cloned with
// its state instead of sharing the pointer. If the clone is not an ILayer, dynamic_pointer_cast
// yields null and the copy has no glyph.
std::unique_ptr<CTextLayer::COneChar> CTextLayer::COneChar::Copy() const {
    auto copy = std::make_unique<COneChar>();
    copy->CopyDisplayState(*this);
    copy->ordinal = ordinal;
    copy->x = x;
    copy->y = y;
    copy->advance = advance;
    if (glyph)
        copy->glyph = std::dynamic_pointer_cast<ILayer>(glyph->Clone(true));
    return copy;
}

std::shared_ptr<IDisplayObject> CTextLayer::COneChar::Clone(bool copyState) const {
    // With copyState, the unique_ptr from Copy converts into the returned shared_ptr. Without it,
    // the result is a default character with no glyph and zero ordinal, position and advance.
    return copyState ? std::shared_ptr<IDisplayObject>(Copy()) : std::make_shared<COneChar>();
}

std::unique_ptr<CTextLayer::COneBlock> CTextLayer::COneBlock::Copy() const {
    auto copy = std::make_unique<COneBlock>();
    copy->CopyDisplayState(*this);
    copy->width = width;
    copy->height = height;
    copy->x = x;
    copy->y = y;
    copy->flags = flags;
    copy->entireAlpha = entireAlpha;
    copy->entireXScale = entireXScale;
    copy->entireYScale = entireYScale;
    copy->entireRotate = entireRotate;
    copy->style = style;
    copy->spacer = spacer;
    copy->firstOrdinal = firstOrdinal;
    copy->text = text;
    copy->rubyText = rubyText;
    // Base and ruby characters are copied one by one in order, so the copy's LastOrdinal equals
    // the original's.
    for (const auto& character : base)
        copy->base.push_back(character->Copy());
    for (const auto& character : ruby)
        copy->ruby.push_back(character->Copy());
    // The attached object is shared, not copied, so both blocks hold the same object and setting
    // its position through one moves it for the other.
    copy->attached = attached;
    copy->attachedBelow = attachedBelow;
    return copy;
}

std::shared_ptr<IDisplayObject> CTextLayer::COneBlock::Clone(bool copyState) const {
    return copyState ? std::shared_ptr<IDisplayObject>(Copy()) : std::make_shared<COneBlock>();
}

std::unique_ptr<CTextLayer::COneLine> CTextLayer::COneLine::Copy() const {
    auto copy = std::make_unique<COneLine>();
    copy->CopyDisplayState(*this);
    copy->width = width;
    copy->height = height;
    copy->characters = characters;
    for (const auto& block : blocks)
        copy->blocks.push_back(block->Copy());
    // As with blocks, the line's attached object is shared between original and copy.
    copy->attached = attached;
    return copy;
}

std::shared_ptr<IDisplayObject> CTextLayer::COneLine::Clone(bool copyState) const {
    return copyState ? std::shared_ptr<IDisplayObject>(Copy()) : std::make_shared<COneLine>();
}

std::shared_ptr<IDisplayObject> CTextLayer::Clone(bool copyState) const {
    // The new layer shares both renderers with this one; without copyState nothing beyond the
    // constructor's setup is carried over, tween hooks included.
    auto copy = std::make_shared<CTextLayer>(m_fontRenderer, m_graphics);
    if (copyState)
        copy->CopyTextState(*this);
    return copy;
}

void CTextLayer::CopyTextState(const CTextLayer& other) {
    const CTextLayer& o = other;
    // This layer's own lines go: nothing may still tween them.
    StopShowTweens();
    // The clear tweens drive this layer's outgoing lines, which are also replaced below.
    FinishClearTweens();
    CopyDisplayState(o);
    m_property = o.m_property;
    m_charCode = o.m_charCode;
    m_head = o.m_head;
    m_foot = o.m_foot;
    m_indentPairs = o.m_indentPairs;
    m_indentRange = o.m_indentRange;
    m_indentNest = o.m_indentNest;
    m_wordParts = o.m_wordParts;
    m_layoutValid = o.m_layoutValid;
    m_lineJustBroken = o.m_lineJustBroken;
    m_hangingDone = o.m_hangingDone;
    m_indentX = o.m_indentX;
    m_closers = o.m_closers;
    // m_lines is rebuilt below with one copy per source line, so this index stays valid for
    // CurrentLine.
    m_currentLine = o.m_currentLine;
    m_finishedHeight = o.m_finishedHeight;
    m_characterCount = o.m_characterCount;
    m_displayedCount = o.m_displayedCount;
    m_lines.clear();
    m_outgoing.clear();
    for (const auto& line : o.m_lines)
        m_lines.push_back(line->Copy());
    for (const auto& line : o.m_outgoing)
        m_outgoing.push_back(line->Copy());
    // The copy starts tweens through the same hooks, but its id sets were emptied above and are
    // not copied, so IsShowDone and IsClearDone report true for it even while the original's
    // tweens run.
    m_hooks = o.m_hooks;
    m_entireAnchorX = o.m_entireAnchorX;
    m_entireAnchorY = o.m_entireAnchorY;
}

} // namespace velmora
