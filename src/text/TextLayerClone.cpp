// Deep copies of a text layer and its lines, blocks and characters.
#include "text/TextLayer.h"

namespace velmora {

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
    for (const auto& character : base)
        copy->base.push_back(character->Copy());
    for (const auto& character : ruby)
        copy->ruby.push_back(character->Copy());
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
    copy->attached = attached;
    return copy;
}

std::shared_ptr<IDisplayObject> CTextLayer::COneLine::Clone(bool copyState) const {
    return copyState ? std::shared_ptr<IDisplayObject>(Copy()) : std::make_shared<COneLine>();
}

std::shared_ptr<IDisplayObject> CTextLayer::Clone(bool copyState) const {
    auto copy = std::make_shared<CTextLayer>(m_fontRenderer, m_graphics);
    if (!copyState)
        return copy;
    copy->CopyDisplayState(*this);
    copy->m_property = m_property;
    copy->m_charCode = m_charCode;
    copy->m_head = m_head;
    copy->m_foot = m_foot;
    copy->m_indentPairs = m_indentPairs;
    copy->m_indentRange = m_indentRange;
    copy->m_indentNest = m_indentNest;
    copy->m_wordParts = m_wordParts;
    copy->m_layoutValid = m_layoutValid;
    copy->m_lineJustBroken = m_lineJustBroken;
    copy->m_hangingDone = m_hangingDone;
    copy->m_indentX = m_indentX;
    copy->m_closers = m_closers;
    copy->m_currentLine = m_currentLine;
    copy->m_finishedHeight = m_finishedHeight;
    copy->m_characterCount = m_characterCount;
    copy->m_displayedCount = m_displayedCount;
    copy->m_lines.clear();
    for (const auto& line : m_lines)
        copy->m_lines.push_back(line->Copy());
    for (const auto& line : m_outgoing)
        copy->m_outgoing.push_back(line->Copy());
    copy->m_hooks = m_hooks;
    copy->m_entireAnchorX = m_entireAnchorX;
    copy->m_entireAnchorY = m_entireAnchorY;
    return copy;
}

} // namespace velmora
